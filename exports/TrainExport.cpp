#include "exports/TrainExport.h"

#include <cstring>
#include <memory>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "learning/AutomatedTrainer.h"

namespace {

using kw::String;

String RunTraining(const char* trainingFile, const char* logName) {
  try {
    kw::TextBuilder name;
    name.Add("FILE:///").Add(trainingFile);
    // Made and destroyed inside the guard: neither may throw past it.
    auto trainer = std::make_unique<kw::AutomatedTrainer>(name.ToString(), String(logName));
    trainer->Train();
    trainer.reset();
    return String("Please use Population file");
  } catch (const kw::Exception& e) {
    return e.StackTrace(String(","));
  } catch (...) {
    return String("Unspecified error while trying to train.");
  }
}

String Result(const char* trainingFile, const char* logName) {
  // Both null checks come before any trainer is built, so a null argument never reaches
  // TextBuilder or String.
  if (trainingFile == nullptr) return String("TrainExport: the training file path is null.");
  if (logName == nullptr) return String("TrainExport: the log file name is null.");
  return RunTraining(trainingFile, logName);
}

// Worked for length 5: "abcd" gets a zero byte at index 4, "abcde" is copied with no zero byte,
// and "abcdef" leaves the buffer unchanged.
void CopyResult(const String& text, char* buffer, int32_t length) {
  const auto size = static_cast<int64_t>(text.Length());
  if (size > length) return;
  if (size > 0) std::memcpy(buffer, text.Data(), static_cast<size_t>(size));
  if (size < length) buffer[size] = '\0';
}

}  // namespace

extern "C" void TrainExport(const char* trainingFile, const char* logName, char* buffer, int32_t length) {
  try {
    // The text is built before the buffer checks, so training still runs when buffer is null or
    // length is 0 or less.
    const String text = Result(trainingFile, logName);
    if (buffer == nullptr || length <= 0) return;
    CopyResult(text, buffer, length);
  } catch (...) {
    // Nothing may leave a plain export.
  }
}
