/*
 * Starts real programs through ExternalProcess and talks to them. Run starts the child, Put and
 * Append feed its input, Read and ReadAll take its output, CloseInput ends its input, and Wait
 * returns its exit status. The command text is split into a program and its arguments without a
 * shell, and double quotes group words into one argument. Run must come first and only once, while
 * Reset, Clone and copying throw.
 */
#include "host/ExternalProcess.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ExternalProcessTest, EchoOutputIsReadUntilTheChildEnds) {
  // The quotes make "two words" a single argument; echo joins its arguments with one space.
  ExternalProcess echo(URL("/bin/echo hello \"two words\""));
  echo.Run();
  EXPECT_EQ(StdText(echo.ReadAll()), "hello two words\n");
  EXPECT_EQ(echo.Wait(), 0);
}

TEST(ExternalProcessTest, CatSendsBackWhatItIsGiven) {
  ExternalProcess cat(URL("/bin/cat"));
  cat.Run();
  // Read(6) returns exactly what Put sent while cat's input is still open.
  cat.Put(Buffer("round "));
  EXPECT_EQ(StdText(cat.Read(6)), "round ");
  cat.Append(Buffer("trip"));
  // Closing the input lets cat reach end of input and exit, so ReadAll can see the end of its
  // output.
  cat.CloseInput();
  EXPECT_EQ(StdText(cat.ReadAll()), "trip");
  EXPECT_EQ(cat.Wait(), 0);
  // Once the child has been reaped, a second Wait returns -1.
  EXPECT_EQ(cat.Wait(), -1) << "waited for already";
}

TEST(ExternalProcessTest, OutputBeyondThePipesCapacityIsReadWhole) {
  // 200000 bytes is more than a pipe's buffer, so the whole output arrives only if ReadAll keeps
  // draining it while the child writes.
  ExternalProcess zeros(URL("/bin/sh -c \"head -c 200000 /dev/zero\""));
  zeros.Run();
  const Buffer all = zeros.ReadAll();
  EXPECT_EQ(all.Length(), 200000u);
  EXPECT_EQ(StdText(all), std::string(200000, '\0'));
  EXPECT_EQ(zeros.Wait(), 0);
}

TEST(ExternalProcessTest, ArgumentsReachTheChildWithoutAShell) {
  test::TemporaryDirectory directory;
  const std::string marker = (directory.Path() / "never").string();
  // A shell would run the touch; here ";" and the rest are plain arguments.
  ExternalProcess echo(URL(String(("/bin/echo a;touch " + marker + " $HOME").c_str())));
  echo.Run();
  EXPECT_EQ(StdText(echo.ReadAll()), "a;touch " + marker + " $HOME\n");
  echo.Wait();
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ExternalProcessTest, TheExitStatusOfTheChildIsReported) {
  ExternalProcess failing(URL("/bin/sh -c \"exit 7\""));
  failing.Run();
  EXPECT_EQ(failing.Wait(), 7);
}

TEST(ExternalProcessTest, MisuseAndFailuresHaveTheirMessages) {
  // Starting a program that does not exist throws IOException, and that failed Run does not count
  // as having run, so a later Read fails too.
  ExternalProcess missing(URL("/nonexistent/program arg"));
  EXPECT_EQ(FailureOf<IOException>([&] { missing.Run(); }),
            "IOException  -  Could not create process in ExternalProcess::CreateChildProcess()");
  EXPECT_EQ(FailureOf<InvalidStateException>([&] { missing.Read(1); }),
            "Exception  -  ExternalProcess::Run() must be called before reading.");
  ExternalProcess once(URL("/bin/true"));
  once.Run();
  EXPECT_EQ(FailureOf<InvalidStateException>([&] { once.Run(); }),
            "Exception  -  ExternalProcess::Run() may be called only once.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { once.Reset(); }),
            "NotImplementedException  -  ExternalProcess::Reset() has not been implemented.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { delete once.Clone(); }),
            "NotImplementedException  -  ExternalProcess::operator=() not implemented.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { ExternalProcess copy(once); }),
            "NotImplementedException  -  ExternalProcess::operator=() not implemented.");
}

TEST(ExternalProcessTest, WritingToAChildThatHasEndedFailsQuietly) {
  ExternalProcess done(URL("/bin/true"));
  done.Run();
  done.Wait();
  // Appending to a child that has already ended throws IOException instead of returning normally.
  EXPECT_THROW(done.Append(Buffer(std::string(100000, 'x').c_str())), IOException);
}

}  // namespace
}  // namespace kw
