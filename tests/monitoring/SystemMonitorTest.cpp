/*
 * Drives SystemMonitor, which takes the messages addressed To System, through its session marker,
 * routing, logging, mail alerts, reactions and lifecycle. Each fixture works in its own
 * TemporaryDirectory. The monitor writes its KestrelwardMonitoring.kwl rows and
 * KestrelwardEventLog.kwl lines there, and the tests read them back through LogTexts. Observation
 * and Alert build messages by hand, and DeliverMessage routes them. Outcomes show up as fields set
 * on the message itself (Action, SuccessOrFailure), as rows and event lines, or as exceptions.
 * Sub-monitors come from MonitorTesting, mail goes to a local SmtpPeer, and the restart test runs
 * in a child process that must end with status 255.
 */
#include "monitoring/SystemMonitor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "monitoring/FolderWatcher.h"
#include "net/WinsockSocketImpl.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/Await.h"
#include "tests/testing/SmtpPeer.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Every test gets a fresh home, so each log starts empty and the first row of a new session is its
// refresh marker.
class SystemMonitorTest : public ::testing::Test {
 protected:
  // Rows are the parsed texts of the monitoring log; a line already there before the session, as
  // in the first test, comes back as "<earlier session>".
  Lines Rows() const { return LogTexts(home_.Read("KestrelwardMonitoring.kwl")); }
  Lines Events() const { return LogTexts(home_.Read("KestrelwardEventLog.kwl")); }

  static Message Observation(const std::string& from, const std::string& strength,
                             const std::string& body) {
    Message message;
    message.Set(String("From"), String(from.c_str()));
    message.Set(String("To"), String("System"));
    message.Set(String("ResidualStrength"), String(strength.data(), static_cast<unsigned>(strength.size())));
    message.Set(String("Body"), String(body.data(), static_cast<unsigned>(body.size())));
    return message;
  }

  TemporaryDirectory home_{true};
};

// A configuration asking for NN data in NNData is present. Even so, two back-to-back sessions
// write only their two refresh markers after the earlier line, and create neither the activations
// file nor NNData.kwl.
TEST_F(SystemMonitorTest, EverySessionAppendsItsRefreshMarkerAndTouchesNoOtherFile) {
  home_.Write("KestrelwardMonitoring.kwl", "earlier session\r\n");
  home_.Write("KestrelwardSMTPConfig.kwl",
              StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList([] {
                AttributeList configuration;
                configuration.Add(String("Record NN Data To"), String("NNData"));
                return configuration;
              }())));
  {
    // Each construction appends one marker; the second session starts while the first still
    // exists.
    SystemMonitor first;
    SystemMonitor second;
  }
  EXPECT_EQ(Rows(), (Lines{"<earlier session>", "System||0|Begin Session Refresh.||",
                           "System||0|Begin Session Refresh.||"}));
  EXPECT_FALSE(fs::exists(home_.Path() / "KestrelwardActivationsN2.kwl"));
  EXPECT_FALSE(fs::exists(home_.Path() / "NNData.kwl"));
}

TEST_F(SystemMonitorTest, EachKindOfMessageGetsItsAction) {
  SystemMonitor system;
  // A numeric strength makes an observation: it gets Action Log and one row carrying From,
  // strength, Body, Description and InputOutputVector.
  Message observation = Observation("Running Processes", "0.99", "/usr/bin/x:root");
  observation.Set(String("Description"), String("d"));
  observation.Set(String("InputOutputVector"), String("0,1"));
  system.DeliverMessage(observation);
  EXPECT_EQ(StdText(observation.Get(String("Action"))), "Log");

  // A negative strength with an empty body is delivered without error, yet it leaves neither a row
  // nor an event line, as the counts below show.
  Message empty = Observation("Running Processes", "-0.99", "");
  system.DeliverMessage(empty);

  // (INFO) turns the Description into an event line prefixed with the sender's name, and sets
  // Action to EventLog.
  Message info = Observation("Running Processes", "(INFO)", "test body");
  info.Set(String("Description"), String("Monitor 'Running Processes' baselining."));
  system.DeliverMessage(info);
  EXPECT_EQ(StdText(info.Get(String("Action"))), "EventLog");

  // (REACT) from Community names the monitor whose reaction is wanted. Running Processes has none,
  // so the outcome is Failed_NotImpl and the cause goes to the event log.
  Message reaction = Observation("Community", "(REACT)", "x");
  reaction.Set(String("Monitor"), String("Running Processes"));
  reaction.Set(String("Description"), String("/usr/bin/x"));
  system.DeliverMessage(reaction);
  EXPECT_EQ(StdText(reaction.Get(String("SuccessOrFailure"))), "Failed_NotImpl");

  EXPECT_EQ(Rows(), (Lines{"System||0|Begin Session Refresh.||",
                           "Running Processes||0.99|/usr/bin/x:root|d|0,1"}));
  const Lines events = Events();
  ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(events);
  EXPECT_EQ(events[0], "Monitor Running Processes reports: Monitor 'Running Processes' baselining.");
  EXPECT_EQ(events[1],
            "Monitor System reports: Reaction requested by 'Community' for monitor 'Running "
            "Processes' failed (Failed_NotImpl): NotImplementedException  -  Error detected "
            "during a call to HandleReaction.. Reaction for monitor 'Running Processes' is not "
            "defined.");
}

// Each message kind needs its own fields. Without ResidualStrength the kind cannot be told, and
// the failure comes wrapped in ItemNotFoundException. (INFO) without Description throws
// NotInitializedException directly. (REACT) without Monitor and Description throws nothing but
// records Failed_UnkErr. An unknown or empty To is undeliverable.
TEST_F(SystemMonitorTest, MessagesWithoutTheirPartsFailWithTheirTexts) {
  SystemMonitor system;
  Message kindless = Observation("A", "0.99", "x");
  kindless.Remove(&kindless.Find(String("ResidualStrength")));
  try {
    system.DeliverMessage(kindless);
    FAIL() << "no failure";
  } catch (const ItemNotFoundException& failure) {
    ASSERT_NE(failure.GetCause(), nullptr);
    EXPECT_EQ(StdText(failure.GetCause()->ToString()),
              "NotInitializedException  -  Event type not found in message.");
  }

  Message info = Observation("A", "(INFO)", "x");
  try {
    system.DeliverMessage(info);
    FAIL() << "no failure";
  } catch (const NotInitializedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()), "Log text for event log is missing in SystemMonitor.");
  }

  Message reaction = Observation("A", "(REACT)", "x");
  system.DeliverMessage(reaction);
  EXPECT_EQ(StdText(reaction.Get(String("SuccessOrFailure"))), "Failed_UnkErr");
  EXPECT_NE(Events().back().find("Reaction description is incomplete in SystemMonitor."),
            std::string::npos);

  // An unknown recipient and an empty one are refused with the same text, each carrying a cause.
  for (const char* recipient : {"Nobody", ""}) {
    SCOPED_TRACE(recipient);
    Message lost = Observation("A", "0.99", "x");
    lost.Set(String("To"), String(recipient));
    try {
      system.DeliverMessage(lost);
      ADD_FAILURE() << "no failure";
    } catch (const ItemNotFoundException& failure) {
      EXPECT_EQ(StdText(failure.GetMessage()),
                "Error during a call to SystemMonitor::RouteMessage().Message undeliverable.");
      EXPECT_NE(failure.GetCause(), nullptr);
    }
  }
}

// Observed names may hold anything; each gives one row, with line breaks
// written as "\r" and "\n" and nothing else changed.
TEST_F(SystemMonitorTest, HostileNamesGiveOneRowEach) {
  SystemMonitor system;
  // 4096 characters check that a long body reaches its row untruncated.
  const std::string longName(4096, 'x');
  struct Case {
    std::string body;
    std::string row;
  } cases[] = {
      {"a\nb", "a\\nb"},
      {"a\r\n0,host,1,Running Processes||0.99|forged||", "a\\r\\n0,host,1,Running Processes||0.99|forged||"},
      {"p|q * r;s%h%d", "p|q * r;s%h%d"},
      {"caf\xE9\xFF", "caf\xE9\xFF"},
      {longName, longName},
  };
  // Rows start with the session's marker, and each delivery adds exactly one row, so a line break
  // written out unencoded would show up as an extra line.
  Lines expected{"System||0|Begin Session Refresh.||"};
  for (const Case& c : cases) {
    Message observation = Observation("Windows Folder", "0.99", c.body);
    system.DeliverMessage(observation);
    expected.push_back("Windows Folder||0.99|" + c.row + "||");
  }
  EXPECT_EQ(Rows(), expected);
}

// Add refuses a monitor without a name. It stores a copy of each monitor rather than the caller's
// object, lets a later monitor of the same name replace the earlier one, and points the copy back
// at this system. Once Start has run, Add throws InvalidStateException naming the monitor.
TEST_F(SystemMonitorTest, AddKeepsNamedCopiesAndIsRefusedWhileRunning) {
  TestSystemMonitor system;
  TestMonitor nameless("", "");
  try {
    system.Add(&nameless);
    FAIL() << "no failure";
  } catch (const NotInitializedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()),
              "An error has ocurred during a call to SystemMonitor::Add(). A caller has "
              "attempted to add a monitor with no name.");
  }
  TestMonitor first("B", "", "Items", "first");
  TestMonitor second("A", "");
  TestMonitor replacement("B", "", "Items", "second");
  system.Add(&first);
  system.Add(&second);
  system.Add(&replacement);
  // Names come back as A * B although B was added first, and the replaced B appears once.
  EXPECT_EQ(StdText(String(TestMonitor::JoinItems(system.GetMonitorNames()))), "A * B");
  const Monitor* held = system.FindMonitor(String("B"));
  ASSERT_NE(held, nullptr);
  // held is a copy: it is not at replacement's address, yet it carries replacement's upstream
  // name, second.
  EXPECT_NE(held, &replacement);
  EXPECT_EQ(StdText(String(held->GetUpstreamMonitorName())), "second");
  EXPECT_EQ(held->GetSystemMonitor(), &system);
  EXPECT_EQ(system.FindMonitor(String("C")), nullptr);

  system.Start();
  TestMonitor late("Late", "");
  try {
    system.Add(&late);
    FAIL() << "no failure";
  } catch (const InvalidStateException& failure) {
    EXPECT_NE(StdText(failure.GetMessage()).find("'Late'"), std::string::npos);
  }
  system.Stop();
}

// Counts the "Stopping monitors." lines each case adds. A tree never started adds none. An
// explicit Stop adds one and the destructor adds no second. A tree still running gets its one line
// from the destructor.
TEST_F(SystemMonitorTest, DestroyingTellsTheStopOnlyOfATreeStillRunning) {
  const auto stops = [this] {
    const Lines events = Events();
    return std::count(events.begin(), events.end(), "Monitor System reports: Stopping monitors.");
  };
  struct Case {
    const char* name;
    bool start;
    bool stop;
    long toldStops;
  };
  for (const Case& c : {Case{"never started", false, false, 0}, Case{"stopped", true, true, 1},
                        Case{"running", true, false, 1}}) {
    SCOPED_TRACE(c.name);
    // Counted relative to before, since all three cases share one event log.
    const long before = stops();
    {
      TestSystemMonitor system;
      TestMonitor leaf("Leaf", "");
      system.Add(&leaf);
      if (c.start) system.Start();
      if (c.stop) system.Stop();
    }
    EXPECT_EQ(stops() - before, c.toldStops);
  }
}

// Copy construction and assignment both give the copy its own sub-monitors pointing back at it.
// The original is destroyed first, so any link left to it would dangle. DoJob on the copy's leaf
// writes the end-of-baseline row through the copy.
TEST_F(SystemMonitorTest, ACopysSubMonitorsBelongToTheCopy) {
  auto original = std::make_unique<TestSystemMonitor>();
  TestMonitor leaf("Leaf", "");
  original->Add(&leaf);
  TestSystemMonitor copy(*original);
  TestSystemMonitor assigned;
  assigned = *original;
  original.reset();
  EXPECT_EQ(copy.FindMonitor(String("Leaf"))->GetSystemMonitor(), &copy);
  EXPECT_EQ(assigned.FindMonitor(String("Leaf"))->GetSystemMonitor(), &assigned);
  // A cycle of the copy's sub-monitor reaches the copy.
  EXPECT_NO_THROW(copy.Held<TestMonitor>("Leaf").DoJob());
  EXPECT_EQ(Rows().back(), "Leaf||0|** End baseline **||");
}

TEST_F(SystemMonitorTest, StartAndStopWriteTheirEventLinesInOrder) {
  TestSystemMonitor system;
  TestMonitor leaf("Leaf", "");
  leaf.SetPeriod(1);
  system.Add(&leaf);
  system.Start();
  // Period 1 gives the leaf a cycle soon after Start; stopping only once it is baselined means a
  // cycle has run before Stop.
  AwaitCondition([&] { return system.FindMonitor(String("Leaf"))->IsBaselined(); });
  system.Stop();
  EXPECT_FALSE(system.IsRunning());
  EXPECT_FALSE(system.FindMonitor(String("Leaf"))->IsRunning());

  Lines lifecycle;
  // Baselining lines are left out so only lifecycle lines are compared. Their order shows
  // sub-monitors starting before the system monitor and stopping before it.
  for (const std::string& line : Events()) {
    if (line.find("baselin") == std::string::npos) lifecycle.push_back(line);
  }
  EXPECT_EQ(lifecycle, (Lines{
                           "Monitor System reports: Monitor 'Leaf' is not running. Starting it.",
                           "Monitor System reports: Monitor 'Leaf' started.",
                           "Monitor System reports: 1 monitors started.",
                           "Monitor System reports: Starting system monitor 'System.'",
                           "Monitor System reports: System monitor 'System' started.",
                           "Monitor System reports: Stopping monitors.",
                           "Monitor System reports: Stopping monitor 'Leaf.'",
                           "Monitor System reports: Stopping system monitor 'System.'",
                           "Monitor System reports: Monitors stopped.",
                       }));
  EXPECT_EQ(system.FindMonitor(String("Leaf"))->GetCycleRecord().state,
            MonitorCycleRecord::STOPPED);
}

// The event log may be unwritable (a full disk): the lines are reported on
// standard error and counted, and monitoring goes on.
TEST_F(SystemMonitorTest, AnUnwritableEventLogFailsNoCycle) {
  // Opening the link to /dev/full succeeds, but every write through it fails with no space left.
  SystemMonitor system;
  const fs::path events = home_.Path() / "KestrelwardEventLog.kwl";
  fs::create_symlink("/dev/full", events);
  TestMonitor leaf("Leaf", "");
  // The leaf is wired to the system directly, without Add, so its DoJob logs through this system's
  // files.
  leaf.SetSystemMonitor(&system);
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(leaf.DoJob());
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("lines lost so far: 1."), std::string::npos) << reported;
  EXPECT_EQ(Rows().back(), "Leaf||0|** End baseline **||");

  // Removing the link, not /dev/full itself, lets the next write create a real file. That write
  // first records how many lines were lost, here two, then the new line.
  fs::remove(events);
  leaf.LogToEventLog(NewString("after"));
  EXPECT_EQ(Events(), (Lines{"Writing to this log works again; lines lost: 2.",
                             "Monitor Leaf reports: after"}));
}

TEST_F(SystemMonitorTest, AnUnwritableMonitoringLogIsReportedInTheEventLog) {
  // Delivery must not throw when the row cannot be written; the write failure goes to the event
  // log with its FileException text.
  fs::create_symlink("/dev/full", home_.Path() / "KestrelwardMonitoring.kwl");
  SystemMonitor system;
  Message observation = Observation("A", "0.99", "x");
  EXPECT_NO_THROW(system.DeliverMessage(observation));
  const Lines events = Events();
  ASSERT_EQ(events.size(), 2u);  // the refresh marker and this row
  // rfind from position 0 matches only at the start, so this checks a prefix and leaves the stack
  // trace after it free.
  EXPECT_EQ(events[1].rfind("Monitor System reports: Error detected during logging in monitor "
                            "'System'. Stack trace follows:FileException  -  ",
                            0),
            0u)
      << events[1];
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Alert tests write the SMTP configuration themselves and point it at a local SmtpPeer, whose
// recorded events show the dialogue.
class AlertTest : public ::testing::Test {
 protected:
  // The file is written in the parser's attribute-list form, under the two keys the monitor looks
  // for.
  void Configure(const std::string& recipients, const std::string& server) {
    AttributeList configuration;
    configuration.Add(String("Send Alerts To"), String(recipients.c_str()));
    configuration.Add(String("SMTP Server"), String(server.c_str()));
    home_.Write("KestrelwardSMTPConfig.kwl",
                StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(configuration)));
  }
  // An alert comes from Aggregation with the one-byte strength shown; its Body is a list of
  // activities separated by ';'.
  static Message Alert(const std::string& body) {
    Message alert;
    alert.Set(String("To"), String("System"));
    alert.Set(String("From"), String("Aggregation"));
    alert.Set(String("ResidualStrength"), String("\x01"));
    alert.Set(String("Body"), String(body.c_str()));
    return alert;
  }
  // The mail names the host by the first entry of the socket layer's host info, so the expected
  // texts are built from the same call.
  static std::string Host() { return StdText(WinsockSocketImpl().GetHostInfo().Get(0).GetName()); }
  std::string EventLog() const { return home_.Read("KestrelwardEventLog.kwl"); }

  TemporaryDirectory home_{true};
};

// The recipient text is split on ';'. MAIL uses the first address and each address gets its own
// RCPT, while the From and To headers keep the whole unsplit text. The body's entries become
// tab-indented lines: "/tmp/a;/tmp/b" gives "\t/tmp/a\r\n\t/tmp/b".
TEST_F(AlertTest, TheCodeOneKindIsLoggedAndMailedToEachRecipient) {
  SmtpPeer server;
  Configure("a@x;b@y", server.Server());
  SystemMonitor system;
  Message alert = Alert("/tmp/a;/tmp/b");
  system.DeliverMessage(alert);

  // The alert is logged as an ordinary row as well as mailed.
  EXPECT_EQ(LogTexts(home_.Read("KestrelwardMonitoring.kwl")).back(),
            "Aggregation||\x01|/tmp/a;/tmp/b||");
  const std::vector<SmtpEvent> events = server.Events();
  // Five events: the greeting, MAIL, two RCPTs and the message data.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1], (SmtpEvent{"MAIL", "a@x"}));
  EXPECT_EQ(events[2], (SmtpEvent{"RCPT", "a@x"}));
  EXPECT_EQ(events[3], (SmtpEvent{"RCPT", "b@y"}));
  const std::string& data = events[4].value;
  const std::string host = Host();
  EXPECT_NE(data.find("From: a@x;b@y\r\n"), std::string::npos) << data;
  EXPECT_NE(data.find("To: a@x;b@y\r\n"), std::string::npos) << data;
  EXPECT_NE(data.find("Subject: Lanthor System Activity Alert for Host: " + host + "\r\n"),
            std::string::npos)
      << data;
  EXPECT_NE(data.find("\r\n\r\nHello,\r\n\r\nThis is the Kestrelward Lanthor Agent running on host " +
                      host +
                      ". I have detected suspicious activity on this computer that requires your "
                      "prompt review. The activity below contributed to this alert:\r\n\r\n"
                      "\t/tmp/a\r\n\t/tmp/b\r\n\r\nA prompt review of this activity is highly "
                      "recommended."),
            std::string::npos)
      << data;
}

TEST_F(AlertTest, OneRecipientGivesThePlainDialogueAndLineBreaksStayOutOfTheMail) {
  SmtpPeer server;
  Configure("admin@site", server.Server());
  SystemMonitor system;
  // The body's CR LF is written escaped, so it cannot start a header line in the mail, while ';'
  // still begins a new tab-indented line.
  Message alert = Alert("x\r\nSubject: forged;y");
  system.DeliverMessage(alert);
  const std::vector<SmtpEvent> events = server.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, "HELO");
  EXPECT_EQ(events[1], (SmtpEvent{"MAIL", "admin@site"}));
  EXPECT_EQ(events[2], (SmtpEvent{"RCPT", "admin@site"}));
  EXPECT_NE(events[3].value.find("\tx\\r\\nSubject: forged\r\n\ty\r\n"), std::string::npos)
      << events[3].value;
}

// Each case builds its monitor after removing the previous configuration. A missing configuration
// and a recipient list of only blanks and ';' both count as not configured. A recipient the server
// refuses and a port with no listener both fail the send. Every IOException carries a cause.
TEST_F(AlertTest, AMailThatCannotGoOutFailsTheDeliveryWithItsCause) {
  SmtpPeer refusing(true);
  struct Case {
    const char* label;
    std::string recipients;
    std::string server;
    bool configured;
    std::string message;
  } cases[] = {
      {"no configuration", "", "", false, "Email alerts are not configured"},
      {"no recipients", " ; ", refusing.Server(), true, "Email alerts are not configured"},
      {"refused recipient", "a@x", refusing.Server(), true,
       "Error encountered while attempting to send email"},
      {"no server listening", "a@x", "127.0.0.1:1", true,
       "Error encountered while attempting to send email"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(home_.Path() / "KestrelwardSMTPConfig.kwl");
    if (c.configured) Configure(c.recipients, c.server);
    SystemMonitor system;
    Message alert = Alert("x");
    try {
      system.DeliverMessage(alert);
      ADD_FAILURE() << "no failure";
    } catch (const IOException& failure) {
      EXPECT_EQ(StdText(failure.GetMessage()), c.message);
      EXPECT_NE(failure.GetCause(), nullptr);
    }
  }
  // A failed send also leaves an event line with the IOException text.
  EXPECT_NE(EventLog().find("Alert mail not sent: IOException  -  Error encountered while "
                            "attempting to send email,"),
            std::string::npos);
  // The refused mail never got to its message.
  for (const SmtpEvent& event : refusing.Events()) EXPECT_NE(event.kind, "DATA");
}

// A (REACT) for Windows Folder replaces the named file with one ending in .kwq, and the name with
// spaces and '*' is used as written. A missing file or an empty description gives Failed_UnkErr
// with a FileException in the event log. Running Processes has no reaction.
TEST_F(AlertTest, AReactionQuarantinesTheReportedFileOrSaysWhyNot) {
  SystemMonitor system;
  home_.Write("suspect * part.txt", "x");
  struct Case {
    std::string monitor;
    std::string description;
    std::string outcome;
  } cases[] = {
      {"Windows Folder", (home_.Path() / "suspect * part.txt").string(), "Success"},
      {"Windows Folder", (home_.Path() / "missing.txt").string(), "Failed_UnkErr"},
      {"Windows Folder", "", "Failed_UnkErr"},
      {"Running Processes", "/usr/bin/x", "Failed_NotImpl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monitor + " " + c.description);
    Message reaction;
    reaction.Set(String("To"), String("System"));
    reaction.Set(String("From"), String("Community"));
    reaction.Set(String("ResidualStrength"), String("(REACT)"));
    reaction.Set(String("Monitor"), String(c.monitor.c_str()));
    reaction.Set(String("Description"), String(c.description.c_str()));
    system.DeliverMessage(reaction);
    EXPECT_EQ(StdText(reaction.Get(String("SuccessOrFailure"))), c.outcome);
  }
  EXPECT_TRUE(fs::exists(home_.Path() / "suspect * part.txt.kwq"));
  EXPECT_FALSE(fs::exists(home_.Path() / "suspect * part.txt"));
  EXPECT_EQ(LogTexts(home_.Read("KestrelwardMonitoring.kwl")).size(), 1u);  // reactions are no rows
  EXPECT_NE(EventLog().find("(Failed_UnkErr): FileException"), std::string::npos) << EventLog();
}

// A monitor that takes a while over each cycle and saves what it holds when
// it is stopped, writing each step to a file.
class SavingMonitor : public TestMonitor {
 public:
  // journal_ is a path, so any copy, such as the one Add keeps, writes to the same file as the
  // original.
  SavingMonitor(const std::string& name, std::string journal)
      : TestMonitor(name, ""), journal_(std::move(journal)) {}
  SavingMonitor* Clone() const override { return new SavingMonitor(*this); }
  ~SavingMonitor() override { StopCycles(); }
  void DoJob() override {
    Note("cycle begins");
    // The 700 ms sleep makes the restart likely to arrive mid-cycle; the journal then shows
    // whether that cycle ended before the save.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Note("cycle ends");
  }
  // saved is noted only after TestMonitor::Stop returns, so its place in the journal shows when
  // the stop finished relative to cycles and the hook.
  void Stop() override {
    TestMonitor::Stop();
    Note("saved");
  }
  // Each note opens, appends and closes the file in one statement, so the step is in the file
  // before any later process exit.
  void Note(const std::string& step) const { std::ofstream(journal_, std::ios::app) << step << "\n"; }

 private:
  std::string journal_;
};

// Runs in the death-test child. KESTRELWARD_HOME sends the monitor's logs to home, and a restart
// period of 1 brings the restart soon. The restart must end the process with status 255; if none
// comes within 60 s, the exit status is 1 and EXPECT_EXIT fails.
[[noreturn]] void RunUntilTheScheduledRestart(const fs::path& home) {
  setenv("KESTRELWARD_HOME", home.c_str(), 1);
  const std::string journal = (home / "journal").string();
  auto* system = new TestSystemMonitor;  // never destroyed: the process ends
  system->SetRestartPeriod(1);
  // The hook's line lets the parent check that the hook ran after the monitor's save.
  system->SetRestartHook([journal] { std::ofstream(journal, std::ios::app) << "hook\n"; });
  SavingMonitor saver("Saver", journal);
  system->Add(&saver);
  system->Start();
  std::this_thread::sleep_for(std::chrono::seconds(60));
  std::_Exit(1);  // no restart came
}

// With the threadsafe style the child re-executes the test binary and reaches this test anew. The
// home directory therefore travels in an inherited environment variable rather than being derived
// from the child's own pid.
TEST(RestartTest, TheDailyRestartStopsTheTreeSavesAndEndsWithStatus255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test again: both find the directory by name.
  if (std::getenv("KW_RESTART_TEST_HOME") == nullptr) {
    const fs::path home =
        fs::temp_directory_path() / ("kw-restart-" + std::to_string(::getpid()));
    setenv("KW_RESTART_TEST_HOME", home.c_str(), 1);
  }
  const fs::path home = std::getenv("KW_RESTART_TEST_HOME");
  fs::create_directories(home);
  EXPECT_EXIT(RunUntilTheScheduledRestart(home), ::testing::ExitedWithCode(255), "");

  // At least one begun and ended cycle, then saved and hook. Equal counts of begins and ends show
  // that the restart let the running cycle finish.
  std::ifstream in(home / "journal");
  Lines steps;
  for (std::string line; std::getline(in, line);) steps.push_back(line);
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(Lines(steps.end() - 3, steps.end()), (Lines{"cycle ends", "saved", "hook"}));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "cycle begins"),
            std::count(steps.begin(), steps.end(), "cycle ends"));

  std::ifstream rowsIn(home / "KestrelwardMonitoring.kwl");
  const std::string rows((std::istreambuf_iterator<char>(rowsIn)), std::istreambuf_iterator<char>());
  // This is the raw file text, so the match includes the row's leading fields, its CR LF ending,
  // and the 0.99 strength the restart signal is logged with.
  EXPECT_NE(rows.find(",System||0.99|Signalling scheduled re-start||\r\n"), std::string::npos);
  std::ifstream eventsIn(home / "KestrelwardEventLog.kwl");
  const std::string events((std::istreambuf_iterator<char>(eventsIn)),
                           std::istreambuf_iterator<char>());
  EXPECT_NE(events.find("Monitor System reports: Monitors stopped.\r\n"), std::string::npos);
  // Clearing the directory and the variable lets a later run of the test start fresh.
  fs::remove_all(home);
  unsetenv("KW_RESTART_TEST_HOME");
}

}  // namespace
}  // namespace kw
