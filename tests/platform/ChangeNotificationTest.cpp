/*
 * Tests a directory change notification made by ChangeNotification::Create from a directory, a
 * subtree flag and a filter bitmask. The notification is a waitable object: a change matching the
 * filter signals it, it stays signalled until Next re-arms it, and it can be waited on alongside
 * events through WaitForObjects. Each test works in its own directory under the temporary path,
 * which is cleared before and after the test. A failing Create returns null and reports an errno
 * value through its out-parameter.
 */
#include "platform/ChangeNotification.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/WaitableEvent.h"
#include "tests/testing/Await.h"

namespace kw::platform {
namespace {

using namespace kw::test;

namespace fs = std::filesystem;

class ChangeNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name includes the test's own name, so tests in one run never share a
    // directory.
    root_ = fs::temp_directory_path() /
            ("kw-notify-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears anything an interrupted earlier run left under the same name, so the
    // watch starts on an empty directory.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::shared_ptr<ChangeNotification> Watch(const fs::path& directory, bool subtree,
                                            uint32_t filter) {
    // Starting at -1 makes the check fail if Create leaves the error unwritten on success.
    int error = -1;
    auto made = ChangeNotification::Create(directory.string(), subtree, filter, &error);
    EXPECT_EQ(error, 0);
    return made;
  }

  // Creates or truncates the file and writes one byte, so a new file counts both as a name change
  // and as a size change.
  static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

  fs::path root_;
};

TEST_F(ChangeNotificationTest, ACreatedFileSignalsUntilReArmed) {
  auto watch = Watch(root_, false, ChangeNotification::FILE_NAME);
  ASSERT_NE(watch, nullptr);
  // A zero timeout only polls; nothing has changed yet, so the watch is not signalled.
  EXPECT_EQ(WaitForObject(*watch, 0), WAIT_TIMEOUT);
  Touch(root_ / "new.txt");
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForObject(*watch, 0), WAIT_OBJECT_0) << "signalled until Next";
  // Next returns 0 on success and clears the signal. The removal below must then signal anew,
  // which shows the watch still works after re-arming.
  EXPECT_EQ(watch->Next(), 0);
  EXPECT_EQ(WaitForObject(*watch, 0), WAIT_TIMEOUT);
  fs::remove(root_ / "new.txt");
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
}

TEST_F(ChangeNotificationTest, ChangesOutsideTheFilterDoNotSignal) {
  auto watch = Watch(root_, false, ChangeNotification::DIR_NAME);
  ASSERT_NE(watch, nullptr);
  Touch(root_ / "file.txt");
  // Creating a file is not a directory-name change, so a short 50 ms wait is enough to see that
  // nothing is signalled.
  EXPECT_EQ(WaitForObject(*watch, 50), WAIT_TIMEOUT);
  fs::create_directory(root_ / "sub");
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
}

TEST_F(ChangeNotificationTest, WritesSignalForTheSizeFilter) {
  // The file exists before the watch starts, so only the appended write below can signal the size
  // filter.
  Touch(root_ / "file.txt");
  auto watch = Watch(root_, false, ChangeNotification::SIZE);
  ASSERT_NE(watch, nullptr);
  std::ofstream(root_ / "file.txt", std::ios::app) << "more";
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
}

TEST_F(ChangeNotificationTest, ASubtreeWatchCoversNewSubdirectories) {
  fs::create_directory(root_ / "old");
  auto watch = Watch(root_, true, ChangeNotification::FILE_NAME | ChangeNotification::DIR_NAME);
  ASSERT_NE(watch, nullptr);
  Touch(root_ / "old" / "a.txt");
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
  // Without re-arming, the watch would still be signalled by the previous change, and the next
  // wait would pass without proving anything.
  watch->Next();
  fs::create_directory(root_ / "new");
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
  watch->Next();
  // This file lies in a directory created after the watch began, so a signal here shows the
  // subtree watch covers new directories too.
  Touch(root_ / "new" / "b.txt");
  EXPECT_EQ(WaitForObject(*watch, test::kGenerousWait), WAIT_OBJECT_0);
}

TEST_F(ChangeNotificationTest, AnEventWakesAWaitThatIncludesANotification) {
  auto watch = Watch(root_, false, ChangeNotification::FILE_NAME);
  ASSERT_NE(watch, nullptr);
  auto stop = std::make_shared<WaitableEvent>(WaitableEvent::AUTO_RESET, false);
  WaitableObject* objects[] = {watch.get(), stop.get()};
  uint32_t result = WAIT_FAILED;
  // The result is WAIT_OBJECT_0 plus the index of the woken object, so the stop event at index 1
  // gives WAIT_OBJECT_0 + 1. The auto-reset event stays set until a wait takes it, so the Set may
  // happen before or after the waiter starts.
  std::thread waiter([&] { result = WaitForObjects(objects, 2, false, test::kGenerousWait); });
  stop->Set();
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
}

// Each case pairs a bad input with its errno: a missing directory gives ENOENT, a regular file
// gives ENOTDIR, and an empty filter or an unknown bit gives EINVAL.
TEST_F(ChangeNotificationTest, BadDirectoriesAndFiltersFail) {
  Touch(root_ / "plain.txt");
  struct Case {
    const char* name;
    fs::path directory;
    uint32_t filter;
    int error;
  } cases[] = {
      {"missing directory", root_ / "missing", ChangeNotification::FILE_NAME, ENOENT},
      {"a file", root_ / "plain.txt", ChangeNotification::FILE_NAME, ENOTDIR},
      {"empty filter", root_, 0, EINVAL},
      {"unknown filter bit", root_, ChangeNotification::FILE_NAME | 0x1000, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 0 means each case must write its own error code to pass.
    int error = 0;
    EXPECT_EQ(ChangeNotification::Create(c.directory.string(), false, c.filter, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace kw::platform
