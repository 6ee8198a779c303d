/*
 * Keeps a Serializable in step with a store behind two stream chains. LoadFromPersistence reads it
 * once under storeLock_ and then starts the Job, whose DoJob, like Stop, leads into
 * MakePersistent. MakePersistent clears the modified flag, serialises the target and either writes
 * it through the output chain or, when that chain ends in a File, runs the bytes through a clone
 * of the chain into memory and replaces the file durably. A load that fails on an existing file
 * records its path, and the next file save renames that file aside before replacing it.
 */
#include "host/Persistent.h"

#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/ActivityLog.h"
#include "host/File.h"
#include "platform/FileSystem.h"
#include "host/FileFailure.h"

namespace kw {
namespace {

constexpr const char* kSaveFailure = "An error has occurred during a call to Persistent::MakePersistent().";
constexpr const char* kLoadFailure =
    "An error has occurred during a call to Persistent::LoadFromPersistence().";
constexpr const char* kJobFailure = "An error has occurred during a Persistent::DoJob() call.";

// Collects what a stream chain writes, in place of the file at its end.
class CaptureSource : public DataSource {
 public:
  explicit CaptureSource(std::string* sink) : sink_(sink) {}
  // Clones keep the same sink pointer, so whichever copy the chain ends up holding appends into
  // the one string. That string must outlive every copy. Reads give nothing.
  CaptureSource* Clone() const override { return new CaptureSource(*this); }
  Buffer ReadAll() override { return Buffer(); }
  Buffer Read(unsigned) override { return Buffer(); }
  void Append(const Buffer& data) override {
    sink_->append(reinterpret_cast<const char*>(data.Data()), data.Length());
  }
  void Reset() override {}

 private:
  std::string* sink_;
};

// A String with no data gives the empty path.
std::string PathText(const String& path) {
  return std::string(path.Data() == nullptr ? "" : path.Data(), path.Length());
}

// The last stream of an output chain (the one that puts into a data source).
OutputStream& LastStream(OutputStream& stream) {
  // Follows each writer while it is itself an OutputStream. The walk stops at the first stream
  // that has no writer or whose writer is some other kind.
  OutputStream* last = &stream;
  while (last->HasWriter()) {
    auto* next = dynamic_cast<OutputStream*>(&last->GetWriter());
    if (next == nullptr) break;
    last = next;
  }
  return *last;
}

InputStream& LastStream(InputStream& stream) {
  InputStream* last = &stream;
  while (last->HasReader()) {
    auto* next = dynamic_cast<InputStream*>(&last->GetReader());
    if (next == nullptr) break;
    last = next;
  }
  return *last;
}

// The file a chain ends in, or null.
File* EndFile(OutputStream& stream) {
  OutputStream& last = LastStream(stream);
  // A last stream that still has a non-stream writer, has no data source, or has a source that is
  // not a File gives null, and the save then goes through the stream instead.
  if (last.HasWriter() || !last.HasDataSource()) return nullptr;
  return dynamic_cast<File*>(&last.GetDataSource());
}

File* EndFile(InputStream& stream) {
  InputStream& last = LastStream(stream);
  if (last.HasReader() || !last.HasDataSource()) return nullptr;
  return dynamic_cast<File*>(&last.GetDataSource());
}

bool Exists(const std::string& path) {
  platform::FileStatus status;
  // Any failure of the status call, not only a missing path, counts as absent.
  return platform::GetStatus(path, &status) == 0;
}

// "<store>.unreadable", or the first "<store>.unreadable.N" not taken.
std::string FreeKeepName(const std::string& store) {
  const std::string base = store + ".unreadable";
  if (!Exists(base)) return base;
  // For store "pop.dat" this tries "pop.dat.unreadable", then "pop.dat.unreadable.1", ".2" and so
  // on; the loop runs until a name is free.
  for (unsigned n = 1;; ++n) {
    std::string candidate = base + "." + std::to_string(n);
    if (!Exists(candidate)) return candidate;
  }
}

void Log(const String& text) { ActivityLog().WriteLine(text); }

template <class Failure>
[[noreturn]] void Rethrow(const char* message, const Exception& cause) {
  Failure failure{String(message)};
  failure += cause;
  throw failure;
}

}  // namespace

Persistent::Persistent() = default;

Persistent::Persistent(const InputStream* input, const OutputStream* output) {
  SetInputStream(input);
  SetOutputStream(output);
}

// The copy gets its own fresh storeLock_ and an empty unreadableStore_, since neither is copied.
Persistent::Persistent(const Persistent& other)
    : Job(other),
      Object(other),
      input_(other.input_ ? other.input_->Clone() : nullptr),
      output_(other.output_ ? other.output_->Clone() : nullptr),
      target_(other.target_.load()),
      modified_(other.modified_.load()),
      loaded_(other.loaded_.load()),
      sizeLimit_(other.sizeLimit_.load()),
      periodicSaves_(other.periodicSaves_.load()) {}

Persistent& Persistent::operator=(const Persistent& other) {
  if (this == &other) return *this;
  Job::operator=(other);
  std::lock_guard<std::mutex> lock(storeLock_);
  input_.reset(other.input_ ? other.input_->Clone() : nullptr);
  output_.reset(other.output_ ? other.output_->Clone() : nullptr);
  target_.store(other.target_.load());
  modified_.store(other.modified_.load());
  loaded_.store(other.loaded_.load());
  sizeLimit_.store(other.sizeLimit_.load());
  periodicSaves_.store(other.periodicSaves_.load());
  return *this;
}

Persistent::~Persistent() {
  // DoJob uses this object's members: stop the worker while they exist.
  Shutdown();
}

void Persistent::SetInputStream(const InputStream* stream) {
  std::lock_guard<std::mutex> lock(storeLock_);
  input_.reset(stream != nullptr ? stream->Clone() : nullptr);
}

void Persistent::SetOutputStream(const OutputStream* stream) {
  std::lock_guard<std::mutex> lock(storeLock_);
  output_.reset(stream != nullptr ? stream->Clone() : nullptr);
}

InputStream& Persistent::GetInputStream() const {
  if (!input_) throw NotInitializedException(String("A Persistent InputStream has not been initialized."));
  return *input_;
}

OutputStream& Persistent::GetOutputStream() const {
  if (!output_) throw NotInitializedException(String("A Persistent OutputStream has not been initialized."));
  return *output_;
}

void Persistent::MakePersistent() {
  Serializable* target = target_.load();
  if (target == nullptr) {
    throw NotInitializedException(
        String("Serializable has not been initialized in a call to Persistent::MakePersistent()"));
  }
  std::lock_guard<std::mutex> lock(storeLock_);
  // Cleared before the snapshot: a change made while saving marks it again
  // and is saved next time.
  if (!modified_.exchange(false)) return;
  try {
    Save(*target);
  } catch (const Exception& e) {
    // Modified is set again on every failure so that a later job step or Stop tries again. A
    // timeout, also when held as a cause, is only logged.
    modified_.store(true);
    if (HoldsThreadTimeout(e)) {
      TextBuilder text;
      text.Add("Saving to persistence postponed.").Add(e.StackTrace(String(",")));
      Log(text.ToString());
      return;
    }
    Rethrow<IOException>(kSaveFailure, e);
  } catch (...) {
    modified_.store(true);
    throw IOException(String(kSaveFailure));
  }
  Log(String("Saved to persistence."));
}

void Persistent::Save(Serializable& target) {
  OutputStream& stream = GetOutputStream();
  const Buffer bytes(target.Serialize().ToString());
  File* file = EndFile(stream);
  if (file == nullptr) {
    SaveThroughStream(stream, bytes);
  } else {
    SaveToFile(stream, PathText(file->GetPath()), bytes);
  }
}

void Persistent::SaveThroughStream(OutputStream& stream, const Buffer& bytes) {
  stream.Write(bytes);
  stream.Flush();
  stream.Reset();
}

void Persistent::SaveToFile(OutputStream& stream, const std::string& path, const Buffer& bytes) {
  // The chain may transform the bytes: run them through a copy of it whose
  // end collects them, then replace the file with the result in one step.
  std::string content;
  std::unique_ptr<OutputStream> chain(stream.Clone());
  LastStream(*chain).SetDataSource(CaptureSource(&content));
  chain->Write(bytes);
  chain->Flush();
  // The store that failed to load is renamed aside before the replacement, so its bytes are never
  // overwritten. If that rename fails, the throw comes before the file is touched.
  KeepUnreadableStore();
  const int error = platform::ReplaceFileDurably(path, content.data(), content.size());
  if (error != 0) {
    ThrowFileFailure("Replacing the store", String(path.c_str(), static_cast<unsigned>(path.size())),
                               error);
  }
}

void Persistent::KeepUnreadableStore() {
  if (unreadableStore_.empty()) return;
  // A store path that has vanished since the load is simply forgotten. A failed rename throws
  // before the clear, so the next save tries again.
  if (Exists(unreadableStore_)) {
    const std::string kept = FreeKeepName(unreadableStore_);
    const String from(unreadableStore_.c_str(), static_cast<unsigned>(unreadableStore_.size()));
    const int error = platform::RenamePath(unreadableStore_, kept);
    if (error != 0) ThrowFileFailure("Keeping the unreadable store", from, error);
    TextBuilder text;
    text.Add("The store '").Add(from).Add("' could not be read and was kept as '").Add(kept.c_str()).Add("'.");
    Log(text.ToString());
  }
  unreadableStore_.clear();
}

void Persistent::LoadFromPersistence() {
  // Unlocked fast path. loaded_ is checked again under the lock, so two racing calls load only
  // once.
  if (loaded_.load()) return;
  Serializable* target = target_.load();
  if (target == nullptr) {
    throw NotInitializedException(
        String("Serializable has not been initialized in a call to Persistent::LoadFromPersistence()"));
  }
  {
    std::lock_guard<std::mutex> lock(storeLock_);
    if (loaded_.load()) return;
    try {
      Load(*target);
    } catch (const Exception& e) {
      Rethrow<IOException>(kLoadFailure, e);
    } catch (...) {
      throw IOException(String(kLoadFailure));
    }
    // After a load the target matches the store, so no change is pending.
    modified_.store(false);
    loaded_.store(true);
  }
  // Start runs after storeLock_ is released; the job's step takes that lock again through
  // MakePersistent.
  Start();
  Log(String("Loaded from persistence."));
}

void Persistent::Load(Serializable& target) {
  InputStream& stream = GetInputStream();
  File* file = EndFile(stream);
  try {
    if (file != nullptr) {
      const uint64_t size = static_cast<uint64_t>(file->GetSize());
      // Checked before any byte is read: with a 64 MiB limit, a 70 MiB file fails at once. That
      // failure, like any other below, passes through the catch, so an oversized store is kept
      // aside too.
      if (size > sizeLimit_.load()) {
        TextBuilder text;
        text.Add("The store '").Add(file->GetPath()).Add("' holds ").AddNumber(static_cast<long long>(size))
            .Add(" bytes, more than the limit of ")
            .AddNumber(static_cast<long long>(sizeLimit_.load())).Add(".");
        throw IOException(text.ToString());
      }
    }
    const Buffer bytes = stream.Flush();
    target.Deserialize(SerializedObject(std::string_view(reinterpret_cast<const char*>(bytes.Data()),
                                                         bytes.Length())));
  } catch (...) {
    // A store that exists but cannot be read is kept aside, not overwritten.
    if (file != nullptr) {
      const std::string path = PathText(file->GetPath());
      // Only a store that exists is kept aside; a missing file, as on a first run, leaves nothing
      // to rename.
      if (Exists(path)) unreadableStore_ = path;
    }
    throw;
  }
}

void Persistent::Start() {
  // With periodic saves off, loading never starts the job, and Stop then finds it not running, so
  // there is no save at stop either.
  if (!periodicSaves_.load()) return;
  SetLifetime(kSavePeriodSeconds);
  SetRunForever(true);
  Job::Start();
}

void Persistent::Stop() {
  // Read before Job::Stop, which ends the run; only a job that was running makes the last save.
  const bool wasRunning = IsRunning();
  Job::Stop();
  if (wasRunning) SaveAtStop();
}

void Persistent::SaveAtStop() noexcept {
  try {
    // The target check keeps MakePersistent's NotInitializedException out. Every other failure is
    // logged, and a failure to log is dropped, since nothing may leave a noexcept function.
    if (target_.load() != nullptr && modified_.load()) MakePersistent();
  } catch (const Exception& e) {
    TextBuilder text;
    text.Add("Saving to persistence at stop failed.").Add(e.StackTrace(String(",")));
    try {
      Log(text.ToString());
    } catch (...) {
      // Nothing is left to report to.
    }
  } catch (...) {
    try {
      Log(String("Saving to persistence at stop failed."));
    } catch (...) {
    }
  }
}

void Persistent::DoJob() {
  try {
    // The unlocked check lets idle cycles skip the lock; MakePersistent checks again under it.
    if (modified_.load()) MakePersistent();
  } catch (const Exception& e) {
    Rethrow<IOException>(kJobFailure, e);
  } catch (...) {
    throw IOException(String(kJobFailure));
  }
}

}  // namespace kw
