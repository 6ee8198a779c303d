/*
 * Checks Persistent, which saves a Serializable target to an output stream and loads it back from
 * an input stream, either on demand or from its periodic job. The local Note target counts its
 * reads and writes and can be made to throw while being written, which drives the failure paths.
 * The tests trace how the modified and loaded flags gate saving and loading, and that a file save
 * replaces the store whole while keeping its permission bits. They also check that an unreadable
 * store is kept aside on the next save and that killing a saving process never leaves a partial
 * store.
 */
#include "host/Persistent.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "foundation/Exception.h"
#include "host/File.h"
#include "platform/ChildProcess.h"
#include "serialization/AttributeList.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A small target: one text member. Reading fails on a "Text" that says so,
// and writing can be made to fail with any exception.
class Note : public Serializable {
 public:
  Note() { SetType("Note"); }
  explicit Note(std::string text) : text_(std::move(text)) { SetType("Note"); }
  Note* Clone() const override { return new Note(*this); }

  // Called on each save. It counts the call first, so a failing save is counted too, then throws a
  // copy of failure when one is set. writes is mutable because this method is const.
  AttributeList GetAllMembers(const SerializationParser*) const override {
    ++writes;
    if (failure) throw *failure;
    AttributeList members;
    members.Add(String("Text"), String(text_.c_str(), static_cast<unsigned>(text_.size())));
    return members;
  }
  // Runs only when a stored form is actually read back, so reads shows whether a refused or
  // repeated load ever got this far.
  void SetAllMembers(const AttributeList& members, const SerializationParser*) override {
    text_ = StdText(members.Find(String("Text")).GetValue());
    ++reads;
  }

  std::string text_;
  mutable int writes = 0;
  int reads = 0;
  std::shared_ptr<Exception> failure;
};

// Gives the exact bytes that saving a Note with this text should produce, for comparing store
// contents.
std::string SerializedText(const std::string& text) { return StdText(Note(text).Serialize().ToString()); }

InputStream FileInput(const String& path) {
  InputStream stream;
  stream.SetDataSource(File(path));
  return stream;
}

OutputStream FileOutput(const String& path) {
  OutputStream stream;
  stream.SetDataSource(File(path));
  return stream;
}

class PersistentTest : public ::testing::Test {
 protected:
  // The store path lies inside the temporary directory, which also receives the event log that
  // EventLog reads.
  PersistentTest() : home_(true), store_(home_.PathOf("store.kwl")) {}

  // input and output are locals that end with this call, so the returned Persistent works through
  // copies of its own. Both streams name the same store file.
  std::unique_ptr<Persistent> FileStore(Note* target) {
    const InputStream input = FileInput(store_);
    const OutputStream output = FileOutput(store_);
    auto persistent = std::make_unique<Persistent>(&input, &output);
    persistent->SetTarget(target);
    persistent->SetStartDelay(2);
    return persistent;
  }
  std::string EventLog() const { return home_.Read("KestrelwardEventLog.kwl"); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(home_.Path() / name); }

  TemporaryDirectory home_;
  String store_;
};

TEST_F(PersistentTest, SavesOnlyWhileModified) {
  Note note("first");
  auto persistent = FileStore(&note);
  // The target is not modified, so the job writes nothing and no store file is created.
  persistent->DoJob();
  EXPECT_FALSE(Exists("store.kwl"));
  persistent->SetModified(true);
  persistent->DoJob();
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("first"));
  EXPECT_FALSE(persistent->IsModified());
  // A save clears the flag, so changing the target without calling SetModified is not saved by the
  // next job.
  note.text_ = "second";
  persistent->DoJob();
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("first"));
  EXPECT_NE(EventLog().find("Saved to persistence."), std::string::npos);
}

TEST_F(PersistentTest, ShorterSaveLeavesNoTailOfTheLongerOne) {
  // A 5000-byte save is followed by a much shorter one, and the file must end exactly where the
  // short form ends.
  Note note(std::string(5000, 'x'));
  auto persistent = FileStore(&note);
  persistent->SetModified(true);
  persistent->MakePersistent();
  note.text_ = "short";
  persistent->SetModified(true);
  persistent->MakePersistent();
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("short"));
}

TEST_F(PersistentTest, SaveKeepsPermissionBitsAndLeavesNoTemporaryFile) {
  home_.Write("store.kwl", "old");
  // 0640 is an explicit mode that the replacement must keep after writing the new content.
  std::filesystem::permissions(home_.Path() / "store.kwl", std::filesystem::perms(0640));
  Note note("new");
  auto persistent = FileStore(&note);
  persistent->SetModified(true);
  persistent->MakePersistent();
  EXPECT_EQ(std::filesystem::status(home_.Path() / "store.kwl").permissions(), std::filesystem::perms(0640));
  // Counting directory entries shows that no temporary file is left beside the store after the
  // replace.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home_.Path())) ++entries;
  EXPECT_EQ(entries, 2);  // the store and the event log
}

TEST_F(PersistentTest, FailedSaveLeavesTheStoreAndStaysModified) {
  home_.Write("store.kwl", "old");
  Note note("new");
  // The Note throws while being written, before anything reaches the file.
  note.failure = std::make_shared<Exception>(IOException(String("disk trouble")));
  auto persistent = FileStore(&note);
  persistent->SetModified(true);
  try {
    persistent->MakePersistent();
    FAIL() << "no failure";
  } catch (const IOException& e) {
    // The failure is rethrown as an IOException whose message names MakePersistent and whose cause
    // is the target's exception.
    EXPECT_EQ(StdText(e.GetMessage()), "An error has occurred during a call to Persistent::MakePersistent().");
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetMessage()), "disk trouble");
  }
  // The flag stays set so that a later cycle tries again, and the old store is left as it was.
  EXPECT_TRUE(persistent->IsModified());
  EXPECT_EQ(home_.Read("store.kwl"), "old");
}

TEST_F(PersistentTest, FailedReplaceRemovesItsTemporaryFile) {
  home_.Write("store.kwl", "old");
  Note note("new");
  // A folder that may not be written: the temporary file cannot be made.
  std::filesystem::permissions(home_.Path(), std::filesystem::perms(0500));
  // A process that can still write to the folder would not fail here, so permissions are restored
  // before skipping to let the directory be removed.
  if (access(home_.Path().c_str(), W_OK) == 0) {
    std::filesystem::permissions(home_.Path(), std::filesystem::perms(0700));
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  }
  auto persistent = FileStore(&note);
  persistent->SetModified(true);
  EXPECT_THROW(persistent->MakePersistent(), IOException);
  // Write access comes back before the checks so the store can be read and the folder cleaned up.
  std::filesystem::permissions(home_.Path(), std::filesystem::perms(0700));
  EXPECT_TRUE(persistent->IsModified());
  EXPECT_EQ(home_.Read("store.kwl"), "old");
}

TEST_F(PersistentTest, WrappedTimeoutPostponesTheSave) {
  Note note("kept");
  // A plain Exception carries an appended ThreadTimeoutException; DoJob treats this chain as a
  // reason to postpone, not as an error to throw.
  Exception wrapped(String("Exception during Population::GetAllMembers()."));
  wrapped += ThreadTimeoutException(String("A threading resource is not available for reading."));
  note.failure = std::make_shared<Exception>(wrapped);
  auto persistent = FileStore(&note);
  persistent->SetModified(true);
  EXPECT_NO_THROW(persistent->DoJob());
  EXPECT_NO_THROW(persistent->DoJob());
  EXPECT_TRUE(persistent->IsModified());
  EXPECT_FALSE(Exists("store.kwl"));
  // The log line joins the postponed message to the exception chain, writing each link as type and
  // message and separating links with commas.
  EXPECT_NE(EventLog().find("Saving to persistence postponed.Exception  -  Exception during "
                            "Population::GetAllMembers().,ThreadTimeoutException  -  "),
            std::string::npos)
      << EventLog();
  EXPECT_EQ(EventLog().find("Saved to persistence."), std::string::npos);
  note.failure.reset();
  persistent->DoJob();  // the next cycle saves
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("kept"));
  EXPECT_FALSE(persistent->IsModified());
}

TEST_F(PersistentTest, MissingTargetFailsEvenWhenNotModified) {
  // With no target set, both calls throw NotInitializedException even though the modified flag is
  // clear.
  Persistent persistent;
  try {
    persistent.MakePersistent();
    FAIL() << "no failure";
  } catch (const NotInitializedException& e) {
    EXPECT_EQ(StdText(e.GetMessage()),
              "Serializable has not been initialized in a call to Persistent::MakePersistent()");
  }
  try {
    persistent.LoadFromPersistence();
    FAIL() << "no failure";
  } catch (const NotInitializedException& e) {
    EXPECT_EQ(StdText(e.GetMessage()),
              "Serializable has not been initialized in a call to Persistent::LoadFromPersistence()");
  }
}

TEST_F(PersistentTest, MissingStreamsAreReportedAsCauses) {
  Persistent persistent;
  // A default Persistent has no streams. Asking for one throws directly, while save and load
  // report the same problem as the cause of an IOException.
  EXPECT_THROW(persistent.GetInputStream(), NotInitializedException);
  Note note("x");
  persistent.SetTarget(&note);
  persistent.SetModified(true);
  try {
    persistent.MakePersistent();
    FAIL() << "no failure";
  } catch (const IOException& e) {
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetMessage()), "A Persistent OutputStream has not been initialized.");
  }
  try {
    persistent.LoadFromPersistence();
    FAIL() << "no failure";
  } catch (const IOException& e) {
    EXPECT_EQ(StdText(e.GetMessage()),
              "An error has occurred during a call to Persistent::LoadFromPersistence().");
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetMessage()), "A Persistent InputStream has not been initialized.");
  }
}

TEST_F(PersistentTest, LoadsOnceAndStartsTheJob) {
  home_.Write("store.kwl", SerializedText("stored"));
  Note note("fresh");
  auto persistent = FileStore(&note);
  persistent->SetModified(true);
  // Loading replaces the target's text, clears the modified flag set just before, marks the
  // Persistent loaded and starts its periodic job.
  persistent->LoadFromPersistence();
  EXPECT_EQ(note.text_, "stored");
  EXPECT_TRUE(persistent->IsLoaded());
  EXPECT_FALSE(persistent->IsModified());
  EXPECT_TRUE(persistent->IsRunning());
  home_.Write("store.kwl", SerializedText("changed"));
  // A second load does nothing: reads stays 1 and the changed file is never seen.
  persistent->LoadFromPersistence();
  EXPECT_EQ(note.reads, 1);
  EXPECT_EQ(note.text_, "stored");
  EXPECT_NE(EventLog().find("Loaded from persistence."), std::string::npos);
}

TEST_F(PersistentTest, WithoutPeriodicSavesLoadStartsNoJobAndSavesWhenAsked) {
  home_.Write("store.kwl", SerializedText("stored"));
  Note note;
  auto persistent = FileStore(&note);
  // With periodic saves off, neither the load nor an explicit Start launches the job, but
  // MakePersistent still writes.
  persistent->SetPeriodicSaves(false);
  persistent->LoadFromPersistence();
  EXPECT_EQ(note.text_, "stored");
  EXPECT_FALSE(persistent->IsRunning());
  persistent->Start();
  EXPECT_FALSE(persistent->IsRunning());
  note.text_ = "learnt";
  persistent->SetModified(true);
  persistent->MakePersistent();
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("learnt"));
}

TEST_F(PersistentTest, SetLoadedSkipsLoadingAndStartsNothing) {
  home_.Write("store.kwl", SerializedText("stored"));
  Note note("fresh");
  auto persistent = FileStore(&note);
  // Once marked loaded, LoadFromPersistence returns without reading the store and without starting
  // the job.
  persistent->SetLoaded(true);
  persistent->LoadFromPersistence();
  EXPECT_EQ(note.text_, "fresh");
  EXPECT_FALSE(persistent->IsRunning());
}

TEST_F(PersistentTest, StopSavesAModifiedTarget) {
  home_.Write("store.kwl", SerializedText("stored"));
  Note note;
  auto persistent = FileStore(&note);
  persistent->LoadFromPersistence();
  note.text_ = "learnt";
  persistent->SetModified(true);
  // Stop saves a modified target before it returns, so the file already holds the new text.
  persistent->Stop();
  EXPECT_FALSE(persistent->IsRunning());
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("learnt"));

  // Restarting and then destroying the object exercises the same save through the destructor.
  persistent->Start();
  note.text_ = "learnt later";
  persistent->SetModified(true);
  persistent.reset();  // destruction stops, and so saves
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("learnt later"));
}

TEST_F(PersistentTest, OtherStreamsWriteFlushAndReset) {
  // A MemorySource records each put and reset, which shows how a non-file output is written.
  auto record = std::make_shared<MemorySource::Record>();
  OutputStream output;
  output.SetDataSource(MemorySource(record));
  // Saving needs no input stream.
  Persistent persistent(nullptr, &output);
  Note note("text");
  persistent.SetTarget(&note);
  persistent.SetModified(true);
  persistent.MakePersistent();
  std::string written;
  for (const std::string& put : record->puts) written += put;
  EXPECT_EQ(written, SerializedText("text"));
  // The whole serialized form arrives through the puts, which are joined above, and the stream is
  // reset exactly once.
  EXPECT_EQ(record->resets, 1);
}

TEST_F(PersistentTest, CopySharesTheTargetAndClonesTheStreams) {
  Note note("copy");
  auto original = FileStore(&note);
  original->SetModified(true);
  // The copy is taken while modified and then outlives the original, so it holds the target
  // pointer, the flag and streams of its own.
  const Persistent copy(*original);
  original.reset();
  EXPECT_EQ(copy.GetTarget(), &note);
  EXPECT_TRUE(copy.IsModified());
  const_cast<Persistent&>(copy).MakePersistent();
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("copy"));
}

// Damaged stores: the load fails with its IOException and a cause, the
// target is untouched, and the first save keeps the damaged file aside.
TEST_F(PersistentTest, DamagedStoresFailToLoadAndAreKeptAside) {
  const std::string whole = SerializedText("a stored text of some length");
  std::string flipped = whole;
  // Every seventh byte, starting with the first, is XORed with 0x5A.
  for (size_t i = 0; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  std::string hugeLength = whole;
  // Everything before the first '-' is replaced by an eleven-digit number, giving the form the
  // huge length prefix named in its label.
  hugeLength.replace(0, hugeLength.find('-'), "99999999999");
  const struct {
    const char* label;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"cut by one", whole.substr(0, whole.size() - 1)},
      {"flipped bytes", flipped},
      {"huge length prefix", hugeLength},
      {"unknown type", "garbage that is no object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own directory, so the first free kept-aside name is always the plain
    // .unreadable one.
    TemporaryDirectory home(true);
    const String store = home.PathOf("store.kwl");
    home.Write("store.kwl", c.content);
    Note note("fresh");
    const InputStream input = FileInput(store);
    const OutputStream output = FileOutput(store);
    Persistent persistent(&input, &output);
    persistent.SetTarget(&note);
    try {
      persistent.LoadFromPersistence();
      FAIL() << "loaded";
    } catch (const IOException& e) {
      // Every kind of damage fails the same way, as an IOException carrying the underlying cause.
      EXPECT_NE(e.GetCause(), nullptr);
    }
    EXPECT_EQ(note.text_, "fresh");
    EXPECT_FALSE(persistent.IsLoaded());
    EXPECT_FALSE(persistent.IsRunning());
    // The first save after a failed load moves the damaged bytes, unchanged, to the store name
    // plus .unreadable, then writes the target.
    persistent.SetModified(true);
    persistent.MakePersistent();
    EXPECT_EQ(home.Read("store.kwl.unreadable"), c.content);
    EXPECT_EQ(home.Read("store.kwl"), SerializedText("fresh"));
  }
}

TEST_F(PersistentTest, KeepsUnderTheFirstFreeNameAndLogsBoth) {
  home_.Write("store.kwl", "broken");
  // The first two kept-aside names are already taken, so the damaged store goes to .unreadable.2
  // and the older copies stay untouched.
  home_.Write("store.kwl.unreadable", "older");
  home_.Write("store.kwl.unreadable.1", "older still");
  Note note("fresh");
  auto persistent = FileStore(&note);
  EXPECT_THROW(persistent->LoadFromPersistence(), IOException);
  persistent->SetModified(true);
  persistent->MakePersistent();
  EXPECT_EQ(home_.Read("store.kwl.unreadable"), "older");
  EXPECT_EQ(home_.Read("store.kwl.unreadable.2"), "broken");
  // The event log names both the store and the name it was kept under.
  const std::string expected = "The store '" + StdText(store_) +
                               "' could not be read and was kept as '" + StdText(store_) +
                               ".unreadable.2'.";
  EXPECT_NE(EventLog().find(expected), std::string::npos) << EventLog();
}

TEST_F(PersistentTest, MissingStoreKeepsNothing) {
  Note note("fresh");
  auto persistent = FileStore(&note);
  // A missing store also fails the load, but there is nothing to keep aside, so the save simply
  // creates the store.
  EXPECT_THROW(persistent->LoadFromPersistence(), IOException);
  persistent->SetModified(true);
  persistent->MakePersistent();
  EXPECT_FALSE(Exists("store.kwl.unreadable"));
  EXPECT_EQ(home_.Read("store.kwl"), SerializedText("fresh"));
}

TEST_F(PersistentTest, StoreAboveTheSizeLimitIsRefusedBeforeReading) {
  home_.Write("store.kwl", SerializedText("this store is longer than the limit"));
  Note note("fresh");
  auto persistent = FileStore(&note);
  // The limit is in bytes, and the stored form is longer than 16, so the load is refused on size
  // alone and SetAllMembers never runs. The default limit is 64 MiB.
  persistent->SetStoreSizeLimit(16);
  try {
    persistent->LoadFromPersistence();
    FAIL() << "loaded";
  } catch (const IOException& e) {
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_NE(StdText(e.GetCause()->GetMessage()).find("more than the limit of 16"), std::string::npos);
  }
  EXPECT_EQ(note.reads, 0);
  EXPECT_EQ(persistent->GetStoreSizeLimit(), 16u);
  EXPECT_EQ(Persistent::kDefaultStoreSizeLimit, 64u * 1024 * 1024);
}

// The child side of the kill test: saves two alternating texts as fast as
// it can until it is killed.
TEST(PersistentChild, SaveUntilKilled) {
  // Only the kill test sets this variable, so in a normal run this test skips itself.
  const char* store = std::getenv("KW_PERSISTENT_CHILD_STORE");
  if (store == nullptr) GTEST_SKIP() << "runs only as the child of the kill test";
  const InputStream input = FileInput(String(store));
  const OutputStream output = FileOutput(String(store));
  Persistent persistent(&input, &output);
  Note note;
  persistent.SetTarget(&note);
  for (unsigned i = 0;; ++i) {
    // Even rounds write 200000 'a's and odd rounds 250000 'b's, so the two stored forms differ in
    // both length and content.
    note.text_ = std::string(200000 + (i % 2) * 50000, i % 2 == 0 ? 'a' : 'b');
    persistent.SetModified(true);
    persistent.MakePersistent();
    // The marker is written once, after the first whole save, to tell the parent that the loop has
    // begun.
    if (i == 0) std::ofstream(std::string(store) + ".started") << "saving";
  }
}

TEST_F(PersistentTest, KillWhileSavingAlwaysLeavesAWholeStore) {
  const std::string even = SerializedText(std::string(200000, 'a'));
  const std::string odd = SerializedText(std::string(250000, 'b'));
  // Seeding the store with the even form makes the check hold even if the first save has not yet
  // replaced it.
  home_.Write("store.kwl", even);
  setenv("KW_PERSISTENT_CHILD_STORE", StdText(store_).c_str(), 1);
  // The child's standard output and error both go to /dev/null.
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  // A fixed seed gives the same kill delays on every run.
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    int pid = 0;
    // The test binary runs itself with a filter that selects only the child test.
    ASSERT_EQ(platform::ChildProcess::Spawn(
                  {"/proc/self/exe", "--gtest_filter=PersistentChild.SaveUntilKilled"}, quiet, quiet, &pid),
              0);
    // Killed only once it is saving in its loop.
    const auto started = home_.Path() / "store.kwl.started";
    // Waits up to 3000 times 10 ms, which is 30 seconds, for the child to report that it is
    // saving.
    for (int wait = 0; wait < 3000 && !std::filesystem::exists(started); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(started));
    // Removing the marker makes the next round wait for a marker from its own child.
    std::filesystem::remove(started);
    // A delay from 0 to just under 50 ms places the kill at varying points within a save.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 50000));
    kill(pid, SIGKILL);
    // Waiting reaps the child, so the store is read only after the process is gone.
    platform::ChildProcess::Wait(pid);
    const std::string content = home_.Read("store.kwl");
    // Any other content, such as a truncated or mixed file, would mean a half-done save had become
    // visible.
    EXPECT_TRUE(content == even || content == odd) << "a store of " << content.size() << " bytes";
  }
  unsetenv("KW_PERSISTENT_CHILD_STORE");
  close(quiet);
}

}  // namespace
}  // namespace kw
