#pragma once

// Reads HTTP response heads and bodies from any DataSource, byte-exact: a
// head is read up to its empty line and no further, so what follows (the
// body, or the next head after an interim one) stays in the source.
//
//   HTTPMessageReader reader;
//   HTTPResponse response = reader.ReadHead(source);
//   reader.BeginBody(response.GetHeader());
//   for (Buffer block; (block = reader.ReadBody(source, 1024)).NotEmpty();) ...
//
// Peer text is bounded: a head at 64 KiB, a chunk-size line at 1 KiB, a
// chunk at 50 MiB. Every malformed or cut message is an IOException whose
// message quotes the offending text, cut short.

#include "foundation/Buffer.h"
#include "net/DataSource.h"
#include "net/HTTPHeader.h"
#include "net/HTTPResponse.h"

namespace kw {

class HTTPMessageReader {
 public:
  static constexpr unsigned kMaxHeadBytes = 64 * 1024;
  static constexpr unsigned kMaxChunkLineBytes = 1024;
  static constexpr unsigned kMaxChunkBytes = 50 * 1024 * 1024;

  // One head: a status line beginning "HTTP/", header lines, an empty line.
  HTTPResponse ReadHead(DataSource& source) const;
  // Sets the body framing from header: chunked, else Content-Length, else
  // up to the close of the connection.
  void BeginBody(const HTTPHeader& header);
  // The next at most count bytes of the body; empty at its end.
  Buffer ReadBody(DataSource& source, unsigned count);
  // Body bytes delivered since BeginBody.
  unsigned long long GetDelivered() const { return delivered_; }

 private:
  enum class Framing { kNone, kLength, kChunked, kToClose };

  Buffer ReadLength(DataSource& source, unsigned count);
  Buffer ReadChunked(DataSource& source, unsigned count);
  // Reads the next chunk-size line; false at the zero chunk.
  bool StartChunk(DataSource& source);
  void EndChunk(DataSource& source);

  Framing framing_ = Framing::kNone;
  unsigned long long length_ = 0;
  unsigned long long delivered_ = 0;
  unsigned chunkLeft_ = 0;
  bool inChunk_ = false;
};

}  // namespace kw
