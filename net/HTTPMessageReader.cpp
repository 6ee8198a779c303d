/*
 * Reads a response head byte by byte up to its empty line, then hands out body bytes by the
 * framing BeginBody picks from the header. ReadBody switches on framing_. On the chunked path
 * StartChunk reads the size line, reads never cross the chunk's end, and EndChunk takes the line
 * end after it; inChunk_ and chunkLeft_ carry that position from call to call. delivered_ counts
 * bytes returned since BeginBody and appears in the error messages. Until BeginBody runs, framing_
 * is kNone and ReadBody returns empty.
 */
#include "net/HTTPMessageReader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/HTTPText.h"

namespace kw {
namespace {

using http::Quoted;
using http::View;

// Decimal text of value, used for counts and limits inside exception messages.
String Number(unsigned long long value) { return String(std::to_string(value).c_str()); }

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Bytes up to and including terminator, at most limit of them; stops early
// (without the terminator) when the source runs dry. tooLong is thrown
// when limit bytes hold no terminator.
std::string ReadUpTo(DataSource& source, std::string_view terminator, size_t limit,
                     const char* tooLong) {
  // One byte per Read, so no byte past the terminator is taken from the source.
  std::string collected;
  while (!EndsWith(collected, terminator)) {
    // The terminator check runs first, so a terminator completed by exactly the limit-th byte is
    // still accepted; only a limit reached with no terminator throws.
    if (collected.size() >= limit) {
      throw IOException(String(tooLong) + Number(limit) + String(" bytes: ") + Quoted(collected));
    }
    const Buffer next = source.Read(1);
    if (!next.NotEmpty()) break;
    collected.append(reinterpret_cast<const char*>(next.Data()), next.Length());
  }
  return collected;
}

// count bytes, or fewer when the source closes first.
Buffer ReadExactly(DataSource& source, unsigned count) {
  // A Read may return fewer bytes than asked, so the loop keeps asking for the rest; an empty Read
  // means the source closed.
  Buffer data = source.Read(count);
  while (data.Length() < count) {
    const Buffer more = source.Read(count - data.Length());
    if (!more.NotEmpty()) break;
    data.Append(more);
  }
  return data;
}

// 1 to 8 hexadecimal digits; -1 otherwise.
long long ReadChunkSize(std::string_view line) {
  // Anything after the digits, such as a ";" extension, makes the line invalid. Eight digits at
  // most keeps the value within 32 bits.
  if (line.empty() || line.size() > 8) return -1;
  long long value = 0;
  for (const char c : line) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return -1;
    // "1A" gives 1*16+10 = 26.
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

HTTPResponse HTTPMessageReader::ReadHead(DataSource& source) const {
  const std::string head =
      ReadUpTo(source, "\r\n\r\n", kMaxHeadBytes, "The HTTP response head is longer than ");
  if (!EndsWith(head, "\r\n\r\n")) {
    // Nothing at all was read, as opposed to a head that was cut off.
    if (head.empty()) throw IOException(String("The connection closed before an HTTP response."));
    throw IOException(String("The connection closed inside an HTTP response head: ") + Quoted(head));
  }
  // Always found, because the head ends in "\r\n\r\n".
  const size_t lineEnd = head.find("\r\n");
  const std::string_view line(head.data(), lineEnd);
  // Only the "HTTP/" prefix is checked; HTTPStatusLine splits the rest.
  if (line.substr(0, 5) != "HTTP/") {
    throw IOException(String("The response does not begin with an HTTP status line: ") + Quoted(line));
  }
  // Everything between the status line's "\r\n" and the final "\r\n": "HTTP/1.1 200 OK\r\nA:
  // b\r\n\r\n" gives "A: b\r\n". With no header lines the status line's own line end is the first
  // half of "\r\n\r\n", so the block is empty.
  const std::string_view block(head.data() + lineEnd + 2, head.size() - lineEnd - 4);
  return HTTPResponse(HTTPStatusLine(Buffer(line.data(), static_cast<unsigned>(line.size()))),
                      HTTPHeader(http::Text(block)));
}

void HTTPMessageReader::BeginBody(const HTTPHeader& header) {
  // Resets every body counter, so one reader can be reused for each response.
  delivered_ = 0;
  chunkLeft_ = 0;
  inChunk_ = false;
  // Chunked takes precedence when a Content-Length line is also present.
  if (header.IsChunked()) {
    framing_ = Framing::kChunked;
  } else if (header.HasContentLength()) {
    // GetContentLength only returns values below 2^31, so the int conversion holds them; it throws
    // IOException on conflicting lines.
    length_ = static_cast<unsigned long long>(static_cast<int>(header.GetContentLength()));
    framing_ = Framing::kLength;
  } else {
    framing_ = Framing::kToClose;
  }
}

Buffer HTTPMessageReader::ReadBody(DataSource& source, unsigned count) {
  Buffer block;
  switch (framing_) {
    // Before BeginBody, or after the zero chunk, every read is empty.
    case Framing::kNone: break;
    case Framing::kLength: block = ReadLength(source, count); break;
    case Framing::kChunked: block = ReadChunked(source, count); break;
    case Framing::kToClose: block = source.Read(count); break;
  }
  // Counts only bytes handed out, not size lines or line ends.
  delivered_ += block.Length();
  return block;
}

Buffer HTTPMessageReader::ReadLength(DataSource& source, unsigned count) {
  // Capped by what is left: with length_ 10, delivered_ 8 and count 1024, two bytes are read. Zero
  // left means the end of the body.
  const unsigned wanted = static_cast<unsigned>(std::min<unsigned long long>(count, length_ - delivered_));
  if (wanted == 0) return Buffer();
  Buffer block = ReadExactly(source, wanted);
  if (block.Length() < wanted) {
    throw IOException(String("The connection closed after ") + Number(delivered_ + block.Length()) +
                      String(" of ") + Number(length_) + String(" body bytes."));
  }
  return block;
}

Buffer HTTPMessageReader::ReadChunked(DataSource& source, unsigned count) {
  // Returns empty without touching the source, so no size line is read early.
  if (count == 0) return Buffer();
  if (!inChunk_ && !StartChunk(source)) {
    // The zero chunk ends the body; anything after its size line stays unread in the source.
    framing_ = Framing::kNone;
    return Buffer();
  }
  // A read stops at the chunk's end. A 5-byte chunk with count 1024 yields 5 bytes, and the next
  // call starts the next chunk.
  const unsigned wanted = std::min(count, chunkLeft_);
  Buffer block = ReadExactly(source, wanted);
  if (block.Length() < wanted) {
    throw IOException(String("The connection closed inside a chunk after ") +
                      Number(delivered_ + block.Length()) + String(" body bytes."));
  }
  chunkLeft_ -= wanted;
  // The line end that follows the chunk's data is read now, so the next StartChunk begins at a
  // size line.
  if (chunkLeft_ == 0) EndChunk(source);
  return block;
}

bool HTTPMessageReader::StartChunk(DataSource& source) {
  std::string line =
      ReadUpTo(source, "\r\n", kMaxChunkLineBytes, "A chunk-size line is longer than ");
  if (!EndsWith(line, "\r\n")) {
    throw IOException(String("The connection closed before the last chunk: ") + Quoted(line));
  }
  // Strips the "\r\n" that EndsWith just confirmed.
  line.resize(line.size() - 2);
  const long long size = ReadChunkSize(line);
  if (size < 0) {
    throw IOException(String("The chunk-size line ") + Quoted(line) +
                      String(" is not 1 to 8 hexadecimal digits."));
  }
  if (size > kMaxChunkBytes) {
    throw IOException(String("The chunk-size line ") + Quoted(line) + String(" is above ") +
                      Number(kMaxChunkBytes) + String(" bytes."));
  }
  // Size zero leaves inChunk_ false.
  if (size == 0) return false;
  chunkLeft_ = static_cast<unsigned>(size);
  inChunk_ = true;
  return true;
}

void HTTPMessageReader::EndChunk(DataSource& source) {
  const Buffer end = ReadExactly(source, 2);
  // A short read of fewer than two bytes also fails here, since its view cannot equal "\r\n".
  if (View(end) != "\r\n") {
    throw IOException(String("A chunk is not followed by a line end: ") + Quoted(View(end)));
  }
  inChunk_ = false;
}

}  // namespace kw
