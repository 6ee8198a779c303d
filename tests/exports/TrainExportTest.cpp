/*
 * Tests TrainExport, which trains from a scenario file and writes the outcome text into a caller's
 * buffer of a given length. RunExport surrounds that buffer with a 16-byte '#' guard that must
 * stay untouched, and PlaceScenarios puts scenario text where the trainer looks for a path. The
 * tests check the failure texts for a scenario file with no trainable set, an empty or missing
 * file, and null arguments, and then the buffer rules: the whole text only when it fits, a zero
 * byte only when there is room after it, and nothing otherwise.
 */
#include "exports/TrainExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {

using namespace kw::test;

constexpr char kUntouched = '#';
constexpr int kGuard = 16;

// Runs the export into a buffer of length bytes followed by a guard region.
std::string RunExport(const char* path, const char* log, int32_t length, std::vector<char>* buffer) {
  // A negative length offers no bytes and leaves only the guard.
  buffer->assign(static_cast<size_t>(std::max(length, 0)) + kGuard, kUntouched);
  TrainExport(path, log, buffer->data(), length);
  // The guard is checked from the end of the vector back.
  for (int i = 0; i < kGuard; ++i) EXPECT_EQ((*buffer)[buffer->size() - 1 - i], kUntouched);
  // If no zero byte was written, the returned text runs on into the guard; BufferRules therefore
  // reads the buffer itself.
  const auto end = std::find(buffer->begin(), buffer->end(), '\0');
  return std::string(buffer->begin(), end);
}

std::string TrainingText(unsigned count) {
  std::string text;
  // Each line is its index and 65 fields of 0, ending in CR LF: 2 lines give
  // "0,0,...,0\r\n1,0,...,0\r\n".
  for (unsigned i = 0; i < count; ++i) {
    text += std::to_string(i);
    for (int f = 1; f < 66; ++f) text += ",0";
    text += "\r\n";
  }
  return text;
}

class TrainExportTest : public ::testing::Test {
 protected:
  TrainExportTest() : home_(true) {}
  // Where the export's trainer looks for path: the module directory, then
  // "FILE:///" and the path, then ".kwl".
  void PlaceScenarios(const std::string& path, const std::string& content) {
    const std::filesystem::path file = home_.Path().string() + "/FILE:///" + path + ".kwl";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  TemporaryDirectory home_;
};

TEST_F(TrainExportTest, ScenarioFileWithoutTrainableReportsIt) {
  const std::string path = home_.Path().string() + "/data/scenarios";
  // Ten well-formed lines, so the failure comes from the missing trainable.
  PlaceScenarios(path, TrainingText(10));
  std::vector<char> buffer;
  const std::string text = RunExport(path.c_str(), "TrainerOutput", 200, &buffer);
  EXPECT_EQ(text,
            "Exception  -  Error during AutomatedTrainer::Train. ,NotInitializedException  -  Trainable not set. "
            "Cannot train.");
}

TEST_F(TrainExportTest, MissingOrEmptyFilesReportTheirFailure) {
  std::vector<char> buffer;
  const std::string path = home_.Path().string() + "/empty";
  PlaceScenarios(path, "");
  EXPECT_EQ(RunExport(path.c_str(), "TrainerOutput", 400, &buffer),
            "Exception  -  Error during AutomatedTrainer::Train. ,NotInitializedException  -  Have no training "
            "scenarios.");
  // No file is placed for "none", so the failure names a FileException.
  const std::string missing = RunExport((home_.Path().string() + "/none").c_str(), "TrainerOutput", 400, &buffer);
  EXPECT_EQ(missing.rfind("Exception  -  Error during AutomatedTrainer::Train. ,FileException", 0), 0u) << missing;
}

TEST_F(TrainExportTest, BufferRules) {
  const std::string path = home_.Path().string() + "/scenarios";
  PlaceScenarios(path, TrainingText(10));
  std::vector<char> probe;
  // 1000 bytes is enough for the whole text, whose size sets the lengths below.
  const std::string full = RunExport(path.c_str(), "TrainerOutput", 1000, &probe);
  const auto length = static_cast<int32_t>(full.size());
  const struct {
    const char* label;
    int32_t length;
    bool written;
    bool terminated;
  } cases[] = {
      {"room to spare", length + 40, true, true},
      {"room for the zero byte", length + 1, true, true},
      {"exactly the text", length, true, false},
      {"too short", 10, false, false},
      {"one short", length - 1, false, false},
      {"zero", 0, false, false},
      {"negative", -5, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<char> buffer;
    RunExport(path.c_str(), "TrainerOutput", c.length, &buffer);
    const size_t size = buffer.size() - kGuard;
    if (c.written) {
      // The first bytes must be the whole text, never a cut part of it.
      EXPECT_EQ(std::string(buffer.data(), full.size()), full);
      if (c.terminated) {
        EXPECT_EQ(buffer[full.size()], '\0');
        // Nothing may follow the zero byte.
        for (size_t i = full.size() + 1; i < size; ++i) EXPECT_EQ(buffer[i], kUntouched);
      } else {
        // With exactly the text's length there is no room for a zero byte in the buffer, and the
        // guard RunExport checks must still be untouched.
        EXPECT_EQ(size, full.size());
      }
    } else {
      for (size_t i = 0; i < size; ++i) EXPECT_EQ(buffer[i], kUntouched);
    }
  }
  // A null buffer with a length of 100 must return without writing.
  TrainExport(path.c_str(), "TrainerOutput", nullptr, 100);  // nothing to write into
}

TEST_F(TrainExportTest, NullArgumentsAreNamed) {
  std::vector<char> buffer;
  EXPECT_EQ(RunExport(nullptr, "TrainerOutput", 200, &buffer), "TrainExport: the training file path is null.");
  EXPECT_EQ(RunExport("x", nullptr, 200, &buffer), "TrainExport: the log file name is null.");
}

}  // namespace
}  // namespace kw
