#pragma once

// A filter in front of a writer or a data source: bytes written are cut into
// blocks of the block size, each block is transformed by Operate and relayed
// to the downstream stream (an OutputStream) or, without one, Put into the
// data source.
//
//   OutputStream stream;
//   stream.SetDataSource(File(path));
//   stream.Write(Buffer(text));   // 512-byte blocks, each Put into the file
//   stream.Flush();
//
// Every Write drains the pending bytes completely; the last block of a Write
// may be short. Used by one thread at a time.

#include "foundation/Buffer.h"
#include "net/BlockBuffer.h"
#include "net/Writer.h"

namespace kw {

class OutputStream : public BlockBuffer, public Writer {
 public:
  OutputStream() = default;
  explicit OutputStream(unsigned blockSize) : BlockBuffer(blockSize) {}
  OutputStream(const OutputStream& other);
  OutputStream& operator=(const OutputStream& other);
  ~OutputStream() override;
  OutputStream* Clone() const override { return new OutputStream(*this); }

  // Appends data, then relays every pending block; returns the concatenation
  // of everything relayed.
  Buffer Write(const Buffer& data) override { return Write(data, false); }
  // Relays what is pending and the final block, then flushes the downstream
  // stream.
  virtual Buffer Flush() { return Write(Buffer(), true); }
  // Passes block on: the downstream stream's Write of it, or, without a
  // downstream writer, Put into the data source (returning block).
  Buffer RelayToNextStream(const Buffer& block);
  // Resets the downstream stream, or else the data source.
  void Reset();

  // The downstream writer; NotInitializedException when there is none.
  Writer& GetWriter() const;
  bool HasWriter() const { return writer_ != nullptr; }
  // Keeps a clone of writer (none when null), releasing the previous one.
  void SetWriter(const Writer* writer);
  void SetWriter(const Writer& writer) { SetWriter(&writer); }

 protected:
  Buffer Write(const Buffer& data, bool flush);
  // The block relayed last when flushing; empty here.
  virtual Buffer FinalBlock() { return Buffer(); }

 private:
  Writer* writer_ = nullptr;
};

}  // namespace kw
