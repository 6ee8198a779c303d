/*
 * Checks that Compressor runs each Compress or Expand pass as init, update and final steps, that a
 * throwing step does not block later passes, and that passes from two threads never run at once.
 * CaseCompressor records in inside how many passes are between init and final, and sets overlapped
 * when a second one enters.
 */
#include "net/Compressor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Upper-cases on Compress, lower-cases on Expand, and can be made to fail or
// to report overlapping passes.
class CaseCompressor : public Compressor {
 public:
  bool failUpdate = false;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};

 protected:
  void Compress_Init() override { Enter(); }
  Buffer Compress_Update(const Buffer& data) override { return Convert(data, true); }
  Buffer Compress_Final() override { return Leave("!"); }
  void Expand_Init() override { Enter(); }
  Buffer Expand_Update(const Buffer& data) override { return Convert(data, false); }
  Buffer Expand_Final() override { return Leave("?"); }

 private:
  void Enter() {
    if (++inside > 1) overlapped = true;
  }
  Buffer Leave(const char* tail) {
    --inside;
    return Buffer(tail);
  }
  Buffer Convert(const Buffer& data, bool upper) {
    // The count is dropped before throwing, so a failed pass does not leave inside raised when the
    // next pass calls Enter.
    if (failUpdate) {
      --inside;
      throw IOException("update failed");
    }
    String text(data);
    upper ? text.ToUpper() : text.ToLower();
    // Yielding mid-pass gives the other thread a chance to enter, so passes that were not
    // serialized would show up as overlap.
    std::this_thread::yield();
    return text.GetBuffer();
  }
};

TEST(CompressorTest, APassIsInitUpdateAndFinal) {
  CaseCompressor codec;
  EXPECT_EQ(StdText(codec.Compress(Buffer("abc"))), "ABC!");
  EXPECT_EQ(StdText(codec.Expand(Buffer("ABC"))), "abc?");
}

TEST(CompressorTest, AFailingStepLeavesTheMutex) {
  CaseCompressor codec;
  codec.failUpdate = true;
  EXPECT_EQ(FailureOf<IOException>([&] { codec.Compress(Buffer("x")); }),
            "IOException  -  update failed");
  codec.failUpdate = false;
  // Expand on a second thread, after the failed Compress, only returns if the failure left nothing
  // held, and the join waits for it.
  std::thread other([&] { EXPECT_EQ(StdText(codec.Expand(Buffer("Y"))), "y?"); });
  other.join();
}

TEST(CompressorTest, PassesOnSeveralThreadsDoNotOverlap) {
  CaseCompressor codec;
  auto work = [&] {
    for (int i = 0; i < 200; ++i) codec.Compress(Buffer("abc"));
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  // Two threads run 200 passes each; overlapped stays false only if no two passes were ever inside
  // at once.
  EXPECT_FALSE(codec.overlapped.load());
}

TEST(CompressorTest, TheEmptyCompressorGivesNothing) {
  EmptyCompressor none;
  // EmptyCompressor gives an empty result for any input, empty or not.
  EXPECT_EQ(none.Compress(Buffer("anything")).Length(), 0u);
  EXPECT_EQ(none.Expand(Buffer("anything")).Length(), 0u);
  EXPECT_EQ(none.Compress(Buffer()).Length(), 0u);
}

}  // namespace
}  // namespace kw
