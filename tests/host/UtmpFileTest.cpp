/*
 * Checks how UtmpFile extracts logged-on user names from raw utmp bytes. Records builds those
 * bytes in the layout that platform::SystemUtmpLayout reports, so the offsets always match what
 * the parser expects. The tests cover which record types give a name, duplicates and full-width
 * names, truncated input, and reading the file below a host root chosen by
 * platform::ScopedHostRoot.
 */
#include "host/UtmpFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/HostRoot.h"
#include "platform/UtmpLayout.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

// Records built in this system's layout.
class Records {
 public:
  // Appends one zero-filled record of recordSize bytes with the type at typeOffset and the name at
  // userOffset. It returns *this so calls can be chained.
  Records& Add(int type, const std::string& user) {
    const platform::UtmpLayout layout = platform::SystemUtmpLayout();
    std::string record(layout.recordSize, '\0');
    // The type field is written as a 16-bit integer.
    const int16_t kind = static_cast<int16_t>(type);
    std::memcpy(record.data() + layout.typeOffset, &kind, sizeof kind);
    // A name of exactly userSize bytes fills the field with no terminating zero, and a longer name
    // is cut to userSize.
    std::memcpy(record.data() + layout.userOffset, user.data(), std::min(user.size(), layout.userSize));
    bytes_ += record;
    return *this;
  }
  std::string Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::vector<std::string> Texts(const List<NewString>& names) {
  std::vector<std::string> texts;
  // Each name is copied by its Length rather than up to a terminator.
  for (const NewString& name : names) texts.emplace_back(name.Data(), static_cast<size_t>(name.Length()));
  return texts;
}

constexpr int kLoginProcess = 6;  // a getty waiting: not a user

TEST(UtmpFileTest, UserRecordsGiveTheirNamesDuplicatesKept) {
  const platform::UtmpLayout layout = platform::SystemUtmpLayout();
  const std::string fullWidth(layout.userSize, 'w');
  const std::string bytes = Records()
                                .Add(layout.userProcess, "alice")
                                .Add(kLoginProcess, "LOGIN")
                                .Add(layout.userProcess, "bob")
                                .Add(layout.userProcess, "alice")
                                .Add(layout.userProcess, "")
                                .Add(layout.userProcess, fullWidth)
                                .Bytes();
  // Only user-process records with a non-empty name contribute, in file order and with repeats
  // kept. A name filling the whole field is still read in full.
  EXPECT_EQ(Texts(UtmpFile::ParseLoggedOnUsers(bytes, layout)),
            (std::vector<std::string>{"alice", "bob", "alice", fullWidth}));
}

TEST(UtmpFileTest, TruncatedLastRecordIsIgnored) {
  const platform::UtmpLayout layout = platform::SystemUtmpLayout();
  std::string bytes = Records().Add(layout.userProcess, "alice").Add(layout.userProcess, "cut").Bytes();
  // Removing one byte leaves the second record incomplete, so only alice is reported.
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(Texts(UtmpFile::ParseLoggedOnUsers(bytes, layout)), (std::vector<std::string>{"alice"}));
  // A 10-byte prefix yields no names at all.
  EXPECT_TRUE(Texts(UtmpFile::ParseLoggedOnUsers(bytes.substr(0, 10), layout)).empty());
}

TEST(UtmpFileTest, ReadsUnderTheHostRootAndNoFileMeansNobody) {
  TemporaryDirectory root;
  platform::ScopedHostRoot fixture(root.Path().string());
  // Before the file exists the result is simply empty, not a failure.
  EXPECT_TRUE(UtmpFile::ReadLoggedOnUsers().IsEmpty());
  // substr(1) drops the leading "/", so the path is appended below the root instead of replacing
  // it.
  const std::filesystem::path file = root.Path() / platform::UtmpFilePath().substr(1);
  std::filesystem::create_directories(file.parent_path());
  const platform::UtmpLayout layout = platform::SystemUtmpLayout();
  root.Write(platform::UtmpFilePath().substr(1), Records().Add(layout.userProcess, "carol").Bytes());
  EXPECT_EQ(Texts(UtmpFile::ReadLoggedOnUsers()), (std::vector<std::string>{"carol"}));
}

}  // namespace
}  // namespace kw
