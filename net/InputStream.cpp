/*
 * Implements the read side of a filter chain. Read first tops up the pending bytes with as many
 * raw blocks as the request lacks, passing each through Operate, and then takes count bytes. A
 * flush instead drains the upstream stream or the data source. Raw blocks come from the upstream
 * reader only when that reader is itself an InputStream; a reader of another type makes reads,
 * flushes and AddToBuffer throw IncompatibleTypeException. AddToBuffer takes the same route: it
 * forwards the data upstream, or cuts it into blocks itself when there is no reader.
 */
#include "net/InputStream.h"

#include <limits>

#include "foundation/Exception.h"

namespace kw {

Reader& InputStream::GetReader() const {
  if (!reader_) {
    throw NotInitializedException(String("Reader stream not initialized in InputStream."));
  }
  return *reader_;
}

void InputStream::SetReader(const Reader* reader) { reader_.CloneFrom(reader); }

InputStream& InputStream::UpstreamStream(const char* failure) const {
  // dynamic_cast yields null for a reader that is not an InputStream, and that null is what turns
  // a real reader into IncompatibleTypeException.
  auto* upstream = dynamic_cast<InputStream*>(reader_.Get());
  if (upstream == nullptr) throw IncompatibleTypeException(String(failure));
  return *upstream;
}

Buffer InputStream::ReadRawBlock(unsigned size) {
  if (!reader_) return GetDataSource().Read(size);
  // The upstream check reports with the output stream's text, as callers
  // of this library have always seen it.
  return UpstreamStream(
             "An incompatible stream was detected during a call to "
             "OutputStream::RelayToNextStream().")
      .Read(size);
}

Buffer InputStream::Read(unsigned count, bool flush) {
  const unsigned pending = GetBufferedSize();
  // missing is zero when the pending bytes already cover count, so no block is read. For example,
  // count 100 with 30 bytes pending leaves 70 bytes for BlocksFor to cover.
  const unsigned missing = count > pending ? count - pending : 0;
  AddRawBlocks(BlocksFor(missing));
  if (flush) {
    if (reader_) {
      InputStream& upstream = UpstreamStream(
          "InputStream::Read cannot be asked to Flush when you are using a real Reader.");
      // The upstream stream's Flush drains its own pending bytes and source, and the result is
      // transformed here by Operate like any other block.
      AddPending(Operate(upstream.Flush()));
    } else if (HasDataSource()) {
      // The largest unsigned count lets the loop run until the first empty block stops it.
      AddRawBlocks(std::numeric_limits<unsigned>::max());
    }
    // When flushing, the count passed in (0 from Flush) is replaced by everything pending, so
    // TakeBlock returns all of it.
    count = GetBufferedSize();
  }
  return TakeBlock(count);
}

void InputStream::AddRawBlocks(unsigned blocks) {
  for (unsigned i = 0; i < blocks; ++i) {
    const Buffer block = ReadRawBlock(GetBlockSize());
    // An empty block marks the end of the data: reading on would only ask
    // an exhausted source again.
    if (!block.NotEmpty()) return;
    AddPending(Operate(block));
  }
}

void InputStream::AddToBuffer(const Buffer& data) {
  if (reader_) {
    UpstreamStream("InputStream::AddToBuffer cannot be called when you are using a real Reader.")
        .AddToBuffer(data);
    return;
  }
  AddBlocks(data);
}

void InputStream::AddBlocks(const Buffer& data) {
  const unsigned size = GetBlockSize();
  for (unsigned start = 0; start < data.Length(); start += size) {
    // The last slice ends at data.Length(). With block size 512, 1200 bytes are cut at 512 and
    // 1024, and the last slice holds 176 bytes.
    const unsigned end = data.Length() - start > size ? start + size : data.Length();
    AddPending(Operate(data.SubBuffer(start, end)));
  }
}

}  // namespace kw
