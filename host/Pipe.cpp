/*
 * Wraps the two descriptors of one platform pipe as Handles and serves them as a DataSource. Read
 * is one bounded read of the read end, ReadAll repeats it until it comes back empty, and Append
 * writes through the write end. Copying, cloning and Reset all throw.
 */
#include "host/Pipe.h"

#include <algorithm>
#include <memory>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/FileDescriptor.h"

namespace kw {

namespace {

// A pipe holds at most this much, so a single read never returns more.
constexpr unsigned kLargestRead = 65536;

const char kReadCloseFailure[] = "Could not close read Handle in Pipe.";
const char kWriteCloseFailure[] = "Could not close write Handle in Pipe.";

}  // namespace

Pipe::Pipe() {
  int ends[2];
  if (platform::CreatePipe(ends) != 0) throw NotInitializedException("Cound not create Pipe.");
  read_ = Handle(ends[0]);
  write_ = Handle(ends[1]);
}

Pipe::Pipe(const Pipe& other) : DataSource(other) {
  throw NotImplementedException("Pipe::operator=() not implemented.");
}

Pipe& Pipe::operator=(const Pipe&) {
  throw NotImplementedException("Pipe::operator=() not implemented.");
}

Pipe::~Pipe() {
  // A destructor may not throw, so close failures are only printed.
  if (read_.Close() != 0) IOException(kReadCloseFailure).Print();
  if (write_.Close() != 0) IOException(kWriteCloseFailure).Print();
}

Pipe* Pipe::Clone() const { throw NotImplementedException("Pipe::operator=() not implemented."); }

Buffer Pipe::Read(unsigned count) {
  // Read(100000) asks for 65536; Read(0) returns empty without touching the descriptor.
  count = std::min(count, kLargestRead);
  if (count == 0) return Buffer();
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[count]);
  size_t got = 0;
  if (platform::ReadDescriptor(read_.GetDescriptor(), bytes.get(), count, &got) != 0) {
    throw IOException("Could not read from Pipe.");
  }
  // got == 0 means end of data, which ReadAll relies on to stop. A full read hands the allocation
  // to the Buffer, released from the unique_ptr so it is freed once, while a short read copies
  // only got bytes.
  if (got == 0) return Buffer();
  if (got == count) return Buffer::Adopt(bytes.release(), count);
  return Buffer(bytes.get(), static_cast<unsigned>(got));
}

Buffer Pipe::ReadAll() {
  TextBuilder all;
  for (Buffer chunk = Read(1024); chunk.NotEmpty(); chunk = Read(1024)) all.Add(chunk);
  return all.ToBuffer();
}

void Pipe::Append(const Buffer& data) {
  if (platform::WriteDescriptor(write_.GetDescriptor(), data.Data(), data.Length()) != 0) {
    throw IOException("Could not write to Pipe.");
  }
}

void Pipe::Reset() { throw NotImplementedException("Pipe::Reset() has not been implemented."); }

void Pipe::CloseRead() {
  if (read_.Close() != 0) throw IOException(kReadCloseFailure);
}

void Pipe::CloseWrite() {
  if (write_.Close() != 0) throw IOException(kWriteCloseFailure);
}

}  // namespace kw
