#pragma once

// Stand-ins for the monitor tests: a provider whose items the test sets, a
// monitor that records the messages it would route, and readers of the
// monitoring and event logs.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "monitoring/InformationProviderFactory.h"
#include "monitoring/Monitor.h"
#include "monitoring/SystemMonitor.h"
#include "serialization/ParserFactory.h"
#include "tests/testing/TextTesting.h"

namespace kw::test {

// A provider registered under its own name whose answers the test sets. Its
// copies (the factory keeps one) share one state.
class StubProvider : public InformationProvider {
 public:
  struct State {
    std::mutex lock;
    std::vector<std::string> items;
    // When set, Get calls it first (to fail, or to wait).
    std::function<void()> before;
    std::vector<std::string> methods;
    std::vector<AttributeList> parameters;
    int calls = 0;
  };

  explicit StubProvider(const std::string& name) : state_(std::make_shared<State>()) {
    SetName(String(name.c_str()));
  }
  StubProvider* Clone() const override { return new StubProvider(*this); }

  using InformationProvider::Get;
  List<NewString> Get(const NewString& item, const AttributeList& parameters) override {
    std::function<void()> before;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      ++state_->calls;
      state_->methods.push_back(StdText(String(item)));
      state_->parameters.push_back(parameters);
      before = state_->before;
    }
    if (before) before();
    std::lock_guard<std::mutex> guard(state_->lock);
    List<NewString> items;
    for (const std::string& text : state_->items) {
      items.Append(NewString(text.data(), static_cast<unsigned>(text.size())));
    }
    return items;
  }

  void SetItems(std::vector<std::string> items) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->items = std::move(items);
  }
  void SetBefore(std::function<void()> before) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->before = std::move(before);
  }
  State& GetState() { return *state_; }

  // Registers a copy under a name of its own and returns the test's handle.
  static StubProvider Register(const std::string& name) {
    StubProvider provider(name);
    InformationProviderFactory::Instance().Register(provider);
    return provider;
  }

 private:
  std::shared_ptr<State> state_;
};

// Names unique within the test program, for providers registered for good.
inline std::string UniqueName(const std::string& stem) {
  static int counter = 0;
  return stem + " " + std::to_string(++counter);
}

// The parameters text of one attribute, as the library writes it.
inline NewString ParametersText(const char* name, const char* value) {
  return NewString(Attribute(String(name), String(value))
                       .ToString(&ParserFactory::ParserOrDefault(nullptr)));
}

// A message as texts: name -> value.
inline std::map<std::string, std::string> Texts(const AttributeList& message) {
  std::map<std::string, std::string> texts;
  for (int i = 0; i < message.Count(); ++i) {
    texts[StdText(message.Get(i).GetName())] = StdText(message.Get(i).GetValue());
  }
  return texts;
}

// What a message says, in short: "To|ResidualStrength|Body", plus
// "|Description" for event-log messages.
inline std::string Summary(const Message& message) {
  std::string summary = StdText(message.GetOrEmpty(String("To"))) + "|" +
                        StdText(message.GetOrEmpty(String("ResidualStrength"))) + "|" +
                        StdText(message.GetOrEmpty(String("Body")));
  const String description = message.GetOrEmpty(String("Description"));
  if (description.NotEmpty()) summary += "|" + StdText(description);
  return summary;
}

// A monitor with a period of its own (0 s unless set) that can start at
// once, whose protected parts the tests reach, and which records the
// messages it routes instead of handing them to the system monitor when
// recording is on.
class TestMonitor : public Monitor {
 public:
  struct Record {
    std::mutex lock;
    std::vector<std::string> routed;
    std::vector<std::string> handled;
  };

  TestMonitor(const std::string& name, const std::string& factoryItem,
              const std::string& method = "Items", const std::string& upstream = "Up",
              const NewString& parameters = ParametersText("Directory", "/x"))
      : Monitor(NewString(name.c_str()), NewString(factoryItem.c_str()), NewString(method.c_str()),
                NewString(upstream.c_str()), parameters),
        record_(std::make_shared<Record>()) {
    SetStartDelay(0);
    Job::SetLifetime(0);
  }
  TestMonitor* Clone() const override { return new TestMonitor(*this); }
  ~TestMonitor() override { StopCycles(); }

  void ScheduleNextRun() override { Job::SetLifetime(period_); }
  void SetPeriod(int64_t seconds) { period_ = seconds; }
  void SetRecording(bool recording) { recording_ = recording; }

  void RouteMessage(Message& message) override {
    if (!recording_) {
      Monitor::RouteMessage(message);
      return;
    }
    std::lock_guard<std::mutex> guard(record_->lock);
    record_->routed.push_back(Summary(message));
  }
  void HandleMessage(Message& message) override {
    {
      std::lock_guard<std::mutex> guard(record_->lock);
      record_->handled.push_back(Summary(message));
    }
    Monitor::HandleMessage(message);
  }

  std::vector<std::string> Routed() const {
    std::lock_guard<std::mutex> guard(record_->lock);
    return record_->routed;
  }
  std::vector<std::string> Handled() const {
    std::lock_guard<std::mutex> guard(record_->lock);
    return record_->handled;
  }
  void ClearRecord() {
    std::lock_guard<std::mutex> guard(record_->lock);
    record_->routed.clear();
    record_->handled.clear();
  }

  using Monitor::ConstructMessage;
  using Monitor::GetName;
  using Monitor::JoinItems;
  using Monitor::LogToEventLog;
  using Monitor::MakeItemList;

 private:
  std::shared_ptr<Record> record_;
  int64_t period_ = 0;
  bool recording_ = false;
};

// A system monitor that starts at once and cycles with a short period.
class TestSystemMonitor : public SystemMonitor {
 public:
  TestSystemMonitor() {
    SetStartDelay(0);
    Job::SetLifetime(0);
  }
  TestSystemMonitor* Clone() const override { return new TestSystemMonitor(*this); }
  ~TestSystemMonitor() override { Shutdown(); }
  void ScheduleNextRun() override { Job::SetLifetime(period_); }
  void SetPeriod(int64_t seconds) { period_ = seconds; }

  // The held copy of a sub-monitor, to drive its cycles by hand.
  template <class T>
  T& Held(const std::string& name) {
    const Monitor* held = FindMonitor(String(name.c_str()));
    EXPECT_NE(held, nullptr) << name;
    return *const_cast<T*>(dynamic_cast<const T*>(held));
  }

 private:
  int64_t period_ = 1;
};

// The text of each line of a log file (after "<time>,<host>,<thread>,");
// a line that does not have that form is given whole in angle brackets.
inline std::vector<std::string> LogTexts(const std::string& content) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find("\r\n", start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    size_t comma = std::string::npos;
    for (int i = 0; i < 3; ++i) {
      comma = line.find(',', comma == std::string::npos ? 0 : comma + 1);
      if (comma == std::string::npos) break;
    }
    texts.push_back(comma != std::string::npos ? line.substr(comma + 1) : "<" + line + ">");
    start = end + 2;
  }
  return texts;
}

}  // namespace kw::test
