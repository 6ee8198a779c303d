#pragma once

// A filter behind a reader or a data source: raw blocks of the block size
// are read from the upstream stream (an InputStream) or, without one, from
// the data source; each is transformed by Operate and kept pending until a
// Read takes it.
//
//   InputStream stream;
//   stream.SetDataSource(File(path));
//   Buffer head = stream.Read(100);   // one 512-byte block read, 100 returned
//   Buffer rest = stream.Flush();     // everything else
//
// Used by one thread at a time.

#include "foundation/Buffer.h"
#include "net/BlockBuffer.h"
#include "net/Reader.h"

namespace kw {

class InputStream : public BlockBuffer, public Reader {
 public:
  InputStream() = default;
  explicit InputStream(unsigned blockSize) : BlockBuffer(blockSize) {}
  InputStream(const InputStream& other);
  InputStream& operator=(const InputStream& other);
  ~InputStream() override;
  InputStream* Clone() const override { return new InputStream(*this); }

  // count bytes, reading as many raw blocks as the pending bytes lack, up to
  // the first empty one; fewer at the end of the data. Read(0) reads nothing.
  Buffer Read(unsigned count) override { return Read(count, false); }
  // Everything that remains: the pending bytes and what the upstream stream
  // still holds or, without one, raw blocks (ReadRawBlock) up to the first
  // empty one. Without either, the pending bytes alone.
  virtual Buffer Flush() { return Read(0, true); }
  // Feeds data in from outside: to the upstream stream when there is one,
  // else cut into blocks, each Operate'd and kept pending.
  void AddToBuffer(const Buffer& data);

  // The upstream reader; NotInitializedException when there is none.
  Reader& GetReader() const;
  bool HasReader() const { return reader_ != nullptr; }
  // Keeps a clone of reader (none when null), releasing the previous one.
  void SetReader(const Reader* reader);
  void SetReader(const Reader& reader) { SetReader(&reader); }

 protected:
  Buffer Read(unsigned count, bool flush);
  // One raw block of at most size bytes: from the upstream stream, or else
  // from the data source. Streams that fetch bytes their own way override it.
  virtual Buffer ReadRawBlock(unsigned size);

 private:
  // Cuts data into blocks and keeps Operate of each pending.
  void AddBlocks(const Buffer& data);
  // Reads up to blocks raw blocks (ReadRawBlock), keeping Operate of each
  // pending; stops at the first empty one.
  void AddRawBlocks(unsigned blocks);
  InputStream& UpstreamStream(const char* failure) const;

  Reader* reader_ = nullptr;
};

}  // namespace kw
