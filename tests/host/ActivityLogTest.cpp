/*
 * Checks the activity log end to end: where its file lives, the row format from WriteLine and
 * WriteRow, escaping of line breaks, and the file writer's rotation, recovery and loss counting.
 * Each row is a timestamp, the host name, the thread id and the text, joined by commas. Rows in
 * the default file end in "\r\n", while rows in other streams end in "\n".
 * TemporaryDirectory(true) serves as the module home, since MakeLogPath is expected to yield its
 * text plus the log name. Rotation settings are process-wide, so LogFileTest puts the defaults
 * back after each of its tests.
 */
#include "host/ActivityLog.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "host/File.h"
#include "host/LogFileWriter.h"
#include "platform/HostInfo.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using kw::test::MemorySource;
using kw::test::TemporaryDirectory;

// The part of a row between the timestamp and the text. It holds the id of the calling thread, so
// it matches only rows written on that same thread.
std::string Prefix() {
  return "," + StdText(platform::HostName()) + "," + std::to_string(platform::CurrentThreadId()) +
         ",";
}

// The expected path is the home text followed directly by the name and ".kwl", so the home text
// must already end with a separator.
TEST(ActivityLogTest, MakeLogPathUsesTheModuleDirectory) {
  TemporaryDirectory home(true);
  EXPECT_EQ(StdText(ActivityLog::MakeLogPath(String("KestrelwardMonitoring"))),
            StdText(home.Text()) + "KestrelwardMonitoring.kwl");
}

TEST(ActivityLogTest, DefaultLogAppendsFileLinesWithCarriageReturns) {
  TemporaryDirectory home(true);
  // The seconds just before and just after the writes; every row's stamp must fall between them.
  const auto before = static_cast<uint32_t>(std::time(nullptr));
  // A temporary log and a named log both write to the same default file, so the second write must
  // append rather than overwrite.
  ActivityLog().WriteLine(String("first"));
  ActivityLog log;
  log.WriteLine(String("two\nparts"));
  const auto after = static_cast<uint32_t>(std::time(nullptr));

  const std::string content = home.Read("KestrelwardEventLog.kwl");
  // The pattern "\\\\n" matches a literal backslash followed by n, which is how the newline inside
  // "two\nparts" must appear in the file.
  const std::regex line("(\\d+)" + Prefix() + "(first|two\\\\nparts)\r\n");
  auto next = std::sregex_iterator(content.begin(), content.end(), line);
  std::vector<std::string> texts;
  size_t covered = 0;
  for (; next != std::sregex_iterator(); ++next) {
    const uint32_t stamp = static_cast<uint32_t>(std::stoul((*next)[1]));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    texts.push_back((*next)[2]);
    // Adding up the match lengths and comparing the sum with the file size shows that nothing lies
    // before, between or after the two rows.
    covered += next->length();
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "two\\nparts"}));
  EXPECT_EQ(covered, content.size()) << content;
}

// A log built on a MemorySource still escapes the newline, but ends the row with a plain "\n"
// instead of "\r\n".
TEST(ActivityLogTest, OtherStreamsGetPlainLineFeeds) {
  auto record = std::make_shared<MemorySource::Record>();
  ActivityLog log{MemorySource(record)};
  log.WriteLine(String("a\nb"));
  const std::string& written = record->appended;
  EXPECT_TRUE(std::regex_match(written, std::regex("\\d+" + Prefix() + "a\\\\nb\n"))) << written;
}

// The cases cover an empty item in the middle, a leading empty item, a single item and no items;
// the last leaves nothing after the prefix.
TEST(ActivityLogTest, WriteRowJoinsItemsWithTheSeparator) {
  struct Case {
    List<NewString> items;
    std::string text;
  } cases[] = {
      {List<NewString>({"From", "0.99", "", "Body"}), "From|0.99||Body"},
      {List<NewString>({"", "x"}), "|x"},
      {List<NewString>({"only"}), "only"},
      {List<NewString>(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto record = std::make_shared<MemorySource::Record>();
    ActivityLog log{MemorySource(record)};
    log.WriteRow(c.items, String("|"));
    const std::string& written = record->appended;
    // This size check keeps the substr below in range and leaves room for the prefix in front of
    // the text.
    ASSERT_GT(written.size(), c.text.size() + 1);
    // For "only", this takes the last 5 bytes of the row, which must be "only\n".
    EXPECT_EQ(written.substr(written.size() - c.text.size() - 1), c.text + "\n");
    EXPECT_NE(written.find(Prefix() + c.text + "\n"), std::string::npos);
  }
}

// Four threads each own an ActivityLog on the same default file and write 50 rows each, so exactly
// 200 whole rows must appear.
TEST(ActivityLogTest, ThreadsLoggingTogetherLoseNoLine) {
  TemporaryDirectory home(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      ActivityLog log;
      for (int i = 0; i < 50; ++i) log.WriteLine(String("a line of some length"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string content = home.Read("KestrelwardEventLog.kwl");
  // The host name and thread id are left open, because Prefix() gives the id of the test thread,
  // not of the writers.
  const std::regex line("\\d+,[^,\r\n]*,\\d+,a line of some length\r\n");
  const auto count = std::distance(std::sregex_iterator(content.begin(), content.end(), line),
                                   std::sregex_iterator());
  EXPECT_EQ(count, 200);
}

TEST(ActivityLogTest, UnwritableLogFails) {
  TemporaryDirectory home(true);
  // This points the module home at a directory that does not exist, so opening the log file fails
  // and the write throws FileException.
  setenv("KESTRELWARD_HOME", (home.Path() / "missing").c_str(), 1);
  ActivityLog log;
  EXPECT_THROW(log.WriteLine(String("x")), FileException);
}

// Only "\r" and "\n" become escape pairs. Text that looks like a whole row, separators,
// backslashes, bytes above 0x7F, a control byte and a 4096-byte text all pass through unchanged.
TEST(ActivityLogTest, LineBreaksInTheTextAreEscapedAndNothingElseChanges) {
  const std::string longName(4096, 'n');
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"a\rb", "a\\rb"},
      {"a\nb", "a\\nb"},
      {"x\r\n" + std::string("1,host,2,Running Processes|0.99"), "x\\r\\n1,host,2,Running Processes|0.99"},
      {"\n", "\\n"},
      {"|a * b;c%h%d\\n", "|a * b;c%h%d\\n"},
      {"caf\xE9 \xFF\x01", "caf\xE9 \xFF\x01"},
      {longName, longName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written.substr(0, 40));
    // Each case gets a fresh home, so the file holds only that case's row.
    TemporaryDirectory home(true);
    // Passing an explicit length makes every byte of the text reach the log.
    ActivityLog().WriteLine(String(c.text.data(), static_cast<unsigned>(c.text.size())));
    const std::string content = home.Read("KestrelwardEventLog.kwl");
    // Searching for the prefix skips the timestamp, whose width varies.
    const size_t start = content.find(Prefix());
    ASSERT_NE(start, std::string::npos) << content;
    EXPECT_EQ(content.substr(start + Prefix().size()), c.written + "\r\n");
  }
}

// Tests of the process-wide log settings put the defaults back afterwards.
class LogFileTest : public ::testing::Test {
 protected:
  // SetRotation changes process-wide settings, so without this a small limit would carry over into
  // later tests.
  void TearDown() override {
    ActivityLog::SetRotation(LogFileWriter::kDefaultRotationBytes,
                             LogFileWriter::kDefaultKeptFiles);
  }

  // The lines of a file, each without its "\r\n"; fails on a cut line.
  static std::vector<std::string> Lines(const std::string& content) {
    // A piece at the end with no "\r\n" is a cut row; the check fails the test and the loop stops
    // there.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
      const size_t end = content.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a cut line: " << content.substr(start);
      if (end == std::string::npos) break;
      lines.push_back(content.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  // The text after the prefix of each line.
  static std::vector<std::string> Texts(const std::string& content) {
    std::vector<std::string> texts;
    for (const std::string& line : Lines(content)) {
      const std::smatch parts = Match(line);
      // A row that does not have the expected form is kept as a visible marker, so a comparison
      // fails and shows the row instead of dropping it.
      texts.push_back(parts.empty() ? "<malformed: " + line + ">" : parts[1].str());
    }
    return texts;
  }

  static std::smatch Match(const std::string& line) {
    // regex_match must cover the whole row, and the parts stay empty when it does not.
    static const std::regex form("\\d+,[^,]*,\\d+,(.*)");
    std::smatch parts;
    std::regex_match(line, parts, form);
    return parts;
  }
};

TEST_F(LogFileTest, RotationKeepsTheNewestRowsInWholeFilesUnderTheLimit) {
  TemporaryDirectory home(true);
  // With a 300-byte limit and 2 kept files, only the main file, ".1" and ".2" may exist; anything
  // older is dropped.
  ActivityLog::SetRotation(300, 2);
  File monitoring(ActivityLog::MakeLogPath(String("KestrelwardMonitoring")));
  ActivityLog log(monitoring);
  for (int i = 0; i < 40; ++i) log.WriteLine(String(("row " + std::to_string(i)).c_str()));

  EXPECT_FALSE(std::filesystem::exists(home.Path() / "KestrelwardMonitoring.3.kwl"));
  std::vector<std::string> rows;
  for (const char* name :
       {"KestrelwardMonitoring.2.kwl", "KestrelwardMonitoring.1.kwl", "KestrelwardMonitoring.kwl"}) {
    SCOPED_TRACE(name);
    const std::string content = home.Read(name);
    // Every file stays at or under the limit, because a row that would not fit starts a new file.
    EXPECT_LE(content.size(), 300u);
    EXPECT_FALSE(content.empty());
    for (const std::string& text : Texts(content)) rows.push_back(text);
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "row 39");
  // The three files hold the newest rows, consecutive and in order.
  const int first = 40 - static_cast<int>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], "row " + std::to_string(first + i));
}

TEST_F(LogFileTest, RowsLongerThanTheLimitStillGoWholeIntoAFileOfTheirOwn) {
  TemporaryDirectory home(true);
  // Trace with a 100-byte limit and 1 kept file: "small" goes into the main file. The 250-byte row
  // does not fit, so the main file becomes ".1" and the big row fills a new main file on its own.
  // "after" does not fit either, so the big row's file replaces the old ".1" and "after" starts a
  // new main file.
  ActivityLog::SetRotation(100, 1);
  ActivityLog log;
  const std::string big(250, 'b');
  log.WriteLine(String("small"));
  log.WriteLine(String(big.c_str()));
  log.WriteLine(String("after"));
  EXPECT_EQ(Texts(home.Read("KestrelwardEventLog.1.kwl")), std::vector<std::string>{big});
  EXPECT_EQ(Texts(home.Read("KestrelwardEventLog.kwl")), std::vector<std::string>{"after"});
}

TEST_F(LogFileTest, NoLimitMeansOneGrowingFile) {
  TemporaryDirectory home(true);
  // A limit of 0 turns rotation off, whatever the kept count is.
  ActivityLog::SetRotation(0, 4);
  ActivityLog log;
  for (int i = 0; i < 100; ++i) log.WriteLine(String("a row that would pass a small limit"));
  EXPECT_EQ(Texts(home.Read("KestrelwardEventLog.kwl")).size(), 100u);
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "KestrelwardEventLog.1.kwl"));
}

TEST_F(LogFileTest, ThreadsRotatingTogetherLoseNoRowAndCutNone) {
  TemporaryDirectory home(true);
  // 50 kept files of 4000 bytes hold all 400 rows, so none may be lost to rotation. Lines()
  // catches any row cut by a rotation that happened in the middle of a write.
  ActivityLog::SetRotation(4000, 50);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      ActivityLog log;
      for (int i = 0; i < 100; ++i) {
        log.WriteLine(String(("thread " + std::to_string(t) + " row " + std::to_string(i)).c_str()));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> rows;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) {
    for (const std::string& text : Texts(home.Read(entry.path().filename().string()))) {
      rows.push_back(text);
    }
  }
  EXPECT_EQ(rows.size(), 400u);
  std::sort(rows.begin(), rows.end());
  // After sorting, unique returns end only when no row appears twice.
  EXPECT_EQ(std::unique(rows.begin(), rows.end()), rows.end());
}

TEST_F(LogFileTest, AFileMovedOrRemovedFromOutsideIsBegunAfresh) {
  TemporaryDirectory home(true);
  ActivityLog log;
  log.WriteLine(String("one"));
  // After the rename, "two" goes to a new file at the old path rather than into moved.kwl.
  // Removing that file then loses "two", and "three" starts yet another file.
  std::filesystem::rename(home.Path() / "KestrelwardEventLog.kwl", home.Path() / "moved.kwl");
  log.WriteLine(String("two"));
  std::filesystem::remove(home.Path() / "KestrelwardEventLog.kwl");
  log.WriteLine(String("three"));
  // ReopenAll does not begin a new file here, so "four" joins "three".
  ActivityLog::ReopenAll();
  log.WriteLine(String("four"));

  EXPECT_EQ(Texts(home.Read("moved.kwl")), std::vector<std::string>{"one"});
  EXPECT_EQ(Texts(home.Read("KestrelwardEventLog.kwl")),
            (std::vector<std::string>{"three", "four"}));
}

// Runs in a child process: the file may grow by 10 bytes only after its
// first row, so the second row is written in part. Ends the process with 0
// when that row failed and the file was cut back to the first.
[[noreturn]] void WriteBeyondTheFileSizeLimit(const TemporaryDirectory& home) {
  const std::string path = (home.Path() / "KestrelwardEventLog.kwl").string();
  ActivityLog log;
  log.WriteLine(String("a whole row"));
  // The size with exactly one whole row; the file may grow only 10 bytes beyond it.
  const auto whole = std::filesystem::file_size(path);
  // With SIGXFSZ ignored, a write past the size limit returns an error instead of ending the
  // process.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{whole + 10, whole + 10};
  setrlimit(RLIMIT_FSIZE, &limit);
  bool failed = false;
  try {
    log.WriteLine(String("a row much longer than the ten bytes left"));
  } catch (const FileException&) {
    failed = true;
  }
  const std::string content = home.Read("KestrelwardEventLog.kwl");
  // 13 is the length of "a whole row\r\n". The file must have its old size back and end with that
  // row.
  const bool cutBack = failed && std::filesystem::file_size(path) == whole &&
                       content.size() > 13 && content.substr(content.size() - 13) == "a whole row\r\n";
  std::filesystem::remove_all(home.Path());  // the child ends without destructors
  // _Exit skips destructors, so the directory is removed by hand first.
  std::_Exit(cutBack ? 0 : 1);
}

TEST_F(LogFileTest, ARowThatFailsPartWayIsCutBackToTheLastWholeRow) {
  // The threadsafe style starts the child afresh, so the size limit and the ignored signal affect
  // only the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TemporaryDirectory home(true);
  EXPECT_EXIT(WriteBeyondTheFileSizeLimit(home), ::testing::ExitedWithCode(0), "");
}

TEST_F(LogFileTest, LostLinesAreReportedOnceAndCountedWhenWritingWorksAgain) {
  TemporaryDirectory home(true);
  const auto path = home.Path() / "KestrelwardEventLog.kwl";
  // Writes to /dev/full fail with a "no space" error, so every row written through the link is
  // lost.
  std::filesystem::create_symlink("/dev/full", path);  // a device that is always full
  ActivityLog log;
  ::testing::internal::CaptureStderr();
  // WriteLineOrCount returns false on failure instead of throwing, and counts the lost row.
  EXPECT_FALSE(log.WriteLineOrCount(String("lost one")));
  EXPECT_FALSE(log.WriteLineOrCount(String("lost two")));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find(path.string()), std::string::npos) << reported;
  EXPECT_NE(reported.find("lines lost so far: 1."), std::string::npos) << reported;
  // Only the first loss is reported to stderr; the second one is counted but not reported.
  EXPECT_EQ(reported.find("lines lost so far: 2."), std::string::npos) << reported;

  std::filesystem::remove(path);
  // Once the link is gone the file can be created again. Before "back", a notice row with the
  // total of 2 lost rows is written.
  EXPECT_TRUE(log.WriteLineOrCount(String("back")));
  EXPECT_TRUE(log.WriteLineOrCount(String("and on")));
  EXPECT_EQ(Texts(home.Read("KestrelwardEventLog.kwl")),
            (std::vector<std::string>{"Writing to this log works again; lines lost: 2.", "back",
                                      "and on"}));
}

TEST_F(LogFileTest, RotatedNamesKeepTheLogExtension) {
  // The number goes before the ".kwl" extension; for a name such as trace.log, ".1" is added at
  // the end instead.
  EXPECT_EQ(StdText(LogFileWriter(String("/h/KestrelwardMonitoring.kwl")).RotatedPath(3)),
            "/h/KestrelwardMonitoring.3.kwl");
  EXPECT_EQ(StdText(LogFileWriter(String("/h/trace.log")).RotatedPath(1)), "/h/trace.log.1");
}

}  // namespace
}  // namespace kw
