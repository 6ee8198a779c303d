// The replay benchmark's step command: applies the next cycle of a plan that
// tests/testing/host_fixture.py wrote ("plan" command) to a host root and
// prints "CYCLE UNIXTIME"; prints nothing once the plan is over. It only
// replays file operations, so a step costs a process start and a few writes.
//
//   ReplayStep PLAN DIR
//
// A plan is a sequence of cycles, each a heading "CYCLE UNIXTIME BYTES\n"
// followed by BYTES of operations: "W PATHLEN DATALEN\n" path data (write a
// file), "L PATHLEN TARGETLEN\n" path target (make a link), "D PATHLEN\n"
// path (make a folder and its parents), "R PATHLEN\n" path (remove a tree).
// Paths are relative to DIR. The offset of the next cycle is kept in
// DIR/.host-fixture-plan-offset.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "ReplayStep: %s\n", what.c_str());
  std::exit(1);
}

void MakeParent(const std::string& path) {
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
}

void WriteFile(const std::string& path, std::string_view data) {
  int descriptor = -1;
  for (int attempt = 0; attempt < 3 && descriptor < 0; ++attempt) {
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) break;
    if (errno == ENOENT) {
      MakeParent(path);
    } else if (errno == ELOOP) {
      ::unlink(path.c_str());  // a link is replaced, not written through
    } else {
      break;
    }
  }
  if (descriptor < 0) Fail("cannot write " + path + ": " + std::strerror(errno));
  while (!data.empty()) {
    const ssize_t written = ::write(descriptor, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail("cannot write " + path + ": " + std::strerror(errno));
    data.remove_prefix(static_cast<size_t>(written));
  }
  ::close(descriptor);
}

void MakeLink(const std::string& path, const std::string& target) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::symlink(target.c_str(), path.c_str()) == 0) return;
    if (errno == ENOENT) {
      MakeParent(path);
    } else if (errno == EEXIST) {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    } else {
      break;
    }
  }
  Fail("cannot link " + path + ": " + std::strerror(errno));
}

// Reads "N" or "N M" up to "\n" at *at.
size_t Number(std::string_view block, size_t* at) {
  size_t value = 0;
  bool any = false;
  while (*at < block.size() && block[*at] >= '0' && block[*at] <= '9') {
    value = value * 10 + static_cast<size_t>(block[*at] - '0');
    ++*at;
    any = true;
  }
  if (!any) Fail("malformed plan");
  return value;
}

void Apply(const std::string& root, std::string_view block) {
  size_t at = 0;
  while (at < block.size()) {
    const char kind = block[at];
    at += 2;
    const size_t pathLength = Number(block, &at);
    size_t dataLength = 0;
    if (kind == 'W' || kind == 'L') {
      ++at;
      dataLength = Number(block, &at);
    }
    if (at >= block.size() || block[at] != '\n') Fail("malformed plan");
    ++at;
    if (at + pathLength + dataLength > block.size()) Fail("malformed plan");
    const std::string path = root + "/" + std::string(block.substr(at, pathLength));
    const std::string_view data = block.substr(at + pathLength, dataLength);
    at += pathLength + dataLength;
    std::error_code ignored;
    switch (kind) {
      case 'W': WriteFile(path, data); break;
      case 'L': MakeLink(path, std::string(data)); break;
      case 'D': fs::create_directories(path, ignored); break;
      case 'R': fs::remove_all(path, ignored); break;
      default: Fail("malformed plan");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: ReplayStep PLAN DIR");
  const std::string root = argv[2];
  const std::string offsetPath = root + "/.host-fixture-plan-offset";
  long long offset = 0;
  if (std::ifstream saved(offsetPath); saved) saved >> offset;
  std::ifstream plan(argv[1], std::ios::binary);
  if (!plan) Fail(std::string("cannot open ") + argv[1]);
  plan.seekg(offset);
  long long cycle = 0, time = 0;
  size_t length = 0;
  if (!(plan >> cycle >> time >> length)) return 0;  // the history is over
  plan.get();  // the heading's "\n"
  std::string block(length, '\0');
  if (!plan.read(block.data(), static_cast<std::streamsize>(length))) Fail("plan cut short");
  fs::create_directories(root);
  Apply(root, block);
  const long long next = static_cast<long long>(plan.tellg());
  std::ofstream(offsetPath, std::ios::trunc) << next << "\n";
  std::printf("%lld %lld\n", cycle, time);
  return 0;
}
