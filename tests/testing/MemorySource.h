#pragma once

// A data source in memory for stream tests. Its clones share one record, so
// a test sees what happens to the copy that a stream or handler keeps:
//
//   auto record = std::make_shared<MemorySource::Record>();
//   record->input = "abc";
//   stream.SetDataSource(MemorySource(record));
//   ... record->puts holds every block Put, record->reads every Read size.

#include <memory>
#include <string>
#include <vector>

#include "net/DataSource.h"
#include "tests/testing/TextTesting.h"

namespace kw::test {

class MemorySource : public DataSource {
 public:
  struct Record {
    std::string input;
    size_t position = 0;
    std::vector<unsigned> reads;
    std::vector<std::string> puts;
    std::string appended;
    int resets = 0;
    int alive = 0;
  };

  explicit MemorySource(std::shared_ptr<Record> record) : record_(std::move(record)) {
    ++record_->alive;
  }
  MemorySource(const MemorySource& other) : DataSource(other), record_(other.record_) {
    ++record_->alive;
  }
  ~MemorySource() override { --record_->alive; }
  MemorySource* Clone() const override { return new MemorySource(*this); }

  Buffer ReadAll() override {
    return Take(record_->input.size() - std::min(record_->position, record_->input.size()));
  }
  Buffer Read(unsigned count) override {
    record_->reads.push_back(count);
    return Take(count);
  }
  void Put(const Buffer& data) override { record_->puts.push_back(StdText(data)); }
  void Append(const Buffer& data) override { record_->appended += StdText(data); }
  void Reset() override {
    record_->position = 0;
    ++record_->resets;
  }

 private:
  Buffer Take(size_t count) {
    const std::string part = record_->input.substr(std::min(record_->position, record_->input.size()), count);
    record_->position += part.size();
    return Buffer(part.data(), static_cast<unsigned>(part.size()));
  }

  std::shared_ptr<Record> record_;
};

}  // namespace kw::test
