#include "net/OutputStream.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {

OutputStream::OutputStream(const OutputStream& other)
    : BlockBuffer(other),
      Writer(other),
      writer_(other.writer_ == nullptr ? nullptr : other.writer_->Clone()) {}

OutputStream& OutputStream::operator=(const OutputStream& other) {
  if (this != &other) {
    BlockBuffer::operator=(other);
    Writer::operator=(other);
    SetWriter(other.writer_);
  }
  return *this;
}

OutputStream::~OutputStream() {
  if (writer_ != nullptr) writer_->Release();
}

Writer& OutputStream::GetWriter() const {
  if (writer_ == nullptr) {
    throw NotInitializedException(String("Writer stream not initialized in OutputStream."));
  }
  return *writer_;
}

void OutputStream::SetWriter(const Writer* writer) {
  Writer* copy = writer == nullptr ? nullptr : writer->Clone();
  if (writer_ != nullptr) writer_->Release();
  writer_ = copy;
}

Buffer OutputStream::Write(const Buffer& data, bool flush) {
  AddPending(data);
  TextBuilder relayed;
  const unsigned blocks = GetBlockCount() + (flush ? 1 : 0);
  for (unsigned i = 0; i < blocks; ++i) relayed.Add(RelayToNextStream(Operate(TakeBlock())));
  if (flush) {
    relayed.Add(RelayToNextStream(FinalBlock()));
    if (writer_ != nullptr) {
      auto* downstream = dynamic_cast<OutputStream*>(writer_);
      if (downstream == nullptr) {
        throw IncompatibleTypeException(
            String("OutputStream::Write cannot be asked to Flush when you are using a real Writer."));
      }
      relayed.Add(downstream->Flush());
    }
  }
  return relayed.ToBuffer();
}

Buffer OutputStream::RelayToNextStream(const Buffer& block) {
  if (writer_ == nullptr) {
    GetDataSource().Put(block);
    return block;
  }
  auto* downstream = dynamic_cast<OutputStream*>(writer_);
  if (downstream == nullptr) {
    throw IncompatibleTypeException(String(
        "An incompatible stream was detected during a call to OutputStream::RelayToNextStream()."));
  }
  return downstream->Write(block);
}

void OutputStream::Reset() {
  if (writer_ != nullptr) {
    auto* downstream = dynamic_cast<OutputStream*>(writer_);
    if (downstream == nullptr) {
      throw IncompatibleTypeException(
          String("OutputStream::Reset has been initialized with a downstream that is not a stream."));
    }
    downstream->Reset();
    return;
  }
  if (!HasDataSource()) {
    throw IncompatibleTypeException(String(
        "OutputStream::Reset has been initialized with a downstream that is not a data source."));
  }
  GetDataSource().Reset();
}

}  // namespace kw
