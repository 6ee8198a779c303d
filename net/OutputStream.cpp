/*
 * Write appends the data to the pending bytes, takes every pending block, passes each through
 * Operate and relays it, and collects everything relayed. Flush takes one extra block, relays
 * FinalBlock, and then flushes a downstream stream. Relaying goes to the writer only when it is
 * itself an OutputStream; a writer of another type raises IncompatibleTypeException. Without a
 * writer, blocks are Put into the data source.
 */
#include "net/OutputStream.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {

Writer& OutputStream::GetWriter() const {
  if (!writer_) {
    throw NotInitializedException(String("Writer stream not initialized in OutputStream."));
  }
  return *writer_;
}

void OutputStream::SetWriter(const Writer* writer) { writer_.CloneFrom(writer); }

Buffer OutputStream::Write(const Buffer& data, bool flush) {
  AddPending(data);
  TextBuilder relayed;
  // When flushing, one more block is taken than GetBlockCount reports.
  const unsigned blocks = GetBlockCount() + (flush ? 1 : 0);
  for (unsigned i = 0; i < blocks; ++i) relayed.Add(RelayToNextStream(Operate(TakeBlock())));
  if (flush) {
    // FinalBlock is relayed after all pending blocks and does not pass through Operate.
    relayed.Add(RelayToNextStream(FinalBlock()));
    if (writer_) {
      auto* downstream = dynamic_cast<OutputStream*>(writer_.Get());
      if (downstream == nullptr) {
        throw IncompatibleTypeException(
            String("OutputStream::Write cannot be asked to Flush when you are using a real Writer."));
      }
      // The downstream stream's flushed bytes are appended, so the result holds everything this
      // flush sent down the chain.
      relayed.Add(downstream->Flush());
    }
  }
  return relayed.ToBuffer();
}

Buffer OutputStream::RelayToNextStream(const Buffer& block) {
  if (!writer_) {
    // Without a writer a data source is required; the block itself is returned as what was
    // relayed.
    GetDataSource().Put(block);
    return block;
  }
  auto* downstream = dynamic_cast<OutputStream*>(writer_.Get());
  if (downstream == nullptr) {
    throw IncompatibleTypeException(String(
        "An incompatible stream was detected during a call to OutputStream::RelayToNextStream()."));
  }
  return downstream->Write(block);
}

void OutputStream::Reset() {
  if (writer_) {
    auto* downstream = dynamic_cast<OutputStream*>(writer_.Get());
    if (downstream == nullptr) {
      throw IncompatibleTypeException(
          String("OutputStream::Reset has been initialized with a downstream that is not a stream."));
    }
    downstream->Reset();
    return;
  }
  // The data source is reset only when there is no writer; with neither a writer nor a data
  // source, Reset throws.
  if (!HasDataSource()) {
    throw IncompatibleTypeException(String(
        "OutputStream::Reset has been initialized with a downstream that is not a data source."));
  }
  GetDataSource().Reset();
}

}  // namespace kw
