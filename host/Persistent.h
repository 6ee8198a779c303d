#pragma once

// Keeps one Serializable (the target, not owned) in step with a store
// reached through an input and an output stream. Once started it is a job
// that saves the target every 20 minutes, but only while the target is
// marked modified; it also offers an explicit load (done once) and save.
//
//   Persistent store(&input, &output);     // clones of two streams over a file
//   store.SetTarget(&population);
//   store.LoadFromPersistence();           // reads once, then starts the job
//   ...
//   store.SetModified(true);               // after each change of the target
//   store.MakePersistent();                // or leave it to the job
//
// When the output stream's chain ends in a File, a save replaces the file
// as one step (a temporary file beside it, synced and renamed over it), so
// a crash or a full disk mid-save leaves the previous store whole. A store
// that failed to load is kept aside as "<store>.unreadable" (or the first
// free "<store>.unreadable.N") by the first save that would replace it.
// Stopping a running job makes one last save of a modified target.
//
// Outcomes go to the event log (ActivityLog). Saves and loads of one
// Persistent are serialised by a lock of its own; the flags and the target
// pointer may be set from any thread. The target must outlive the job and
// every call that saves or loads it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "concurrency/Job.h"
#include "foundation/Object.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "serialization/Serializable.h"

namespace kw {

class Persistent : private Job, public Object {
 public:
  // The lifetime of a cycle: a save every 20 minutes.
  static constexpr int64_t kSavePeriodSeconds = 1200;
  // A store above this many bytes is refused before it is read.
  static constexpr uint64_t kDefaultStoreSizeLimit = 64ull * 1024 * 1024;

  Persistent();
  // Keeps clones of both streams (none for null).
  Persistent(const InputStream* input, const OutputStream* output);
  // Copies the job settings and both flags, clones both streams and shares
  // the target. The copy has no worker of its own until started.
  Persistent(const Persistent& other);
  Persistent& operator=(const Persistent& other);
  // Stops the job (with its last save, see Stop) and releases the streams.
  ~Persistent() override;
  Persistent* Clone() const override { return new Persistent(*this); }

  // Release the present stream and keep a clone of the given one (none for
  // null).
  void SetInputStream(const InputStream* stream);
  void SetOutputStream(const OutputStream* stream);
  // NotInitializedException "A Persistent InputStream has not been
  // initialized." / "A Persistent OutputStream has not been initialized."
  InputStream& GetInputStream() const;
  OutputStream& GetOutputStream() const;

  void SetTarget(Serializable* target) { target_.store(target); }
  Serializable* GetTarget() const { return target_.load(); }
  void SetModified(bool modified) { modified_.store(modified); }
  void SetLoaded(bool loaded) { loaded_.store(loaded); }
  bool IsModified() const { return modified_.load(); }
  bool IsLoaded() const { return loaded_.load(); }
  void SetStoreSizeLimit(uint64_t bytes) { sizeLimit_.store(bytes); }
  uint64_t GetStoreSizeLimit() const { return sizeLimit_.load(); }

  // Saves now if modified: the target's "SERIALIZE" text replaces the store.
  // Without a target: NotInitializedException "Serializable has not been
  // initialized in a call to Persistent::MakePersistent()" (whether modified
  // or not). A lock timeout (ThreadTimeoutException, also as a cause)
  // postpones the save: logged, modified kept, nothing thrown. Other
  // failures: IOException "An error has occurred during a call to
  // Persistent::MakePersistent()." with the failure as cause, modified kept.
  void MakePersistent();
  // Loads now unless loaded: reads the whole store, rebuilds the target from
  // it, clears modified, sets loaded and starts the job. Without a target:
  // NotInitializedException "Serializable has not been initialized in a
  // call to Persistent::LoadFromPersistence()". Other failures: IOException
  // "An error has occurred during a call to Persistent::LoadFromPersistence()."
  // with the failure as cause; loaded stays false and the job is not
  // started.
  void LoadFromPersistence();

  // Sets the lifetime to 1200 s, runs forever, starts the job (after the
  // job's random stagger). Does nothing while periodic saves are off.
  void Start() override;
  // Whether Start starts the periodic save job (on by default). Off, the
  // store is saved only when asked (MakePersistent): for an owner that saves
  // at points of its own and must not wait for the job's stagger.
  void SetPeriodicSaves(bool on) { periodicSaves_.store(on); }
  // Stops the job; when it was running and the target is modified, saves it
  // one last time (a failure is logged, not thrown).
  void Stop() override;
  // The periodic step: MakePersistent when modified. Failures other than a
  // timeout: IOException "An error has occurred during a Persistent::DoJob()
  // call." with the failure as cause.
  void DoJob() override;

  using Job::GetRunCount;
  using Job::GetStartDelay;
  using Job::IsRunning;
  using Job::SetStartDelay;
  using Job::SetStopLimit;

 private:
  void Save(Serializable& target);
  void SaveThroughStream(OutputStream& stream, const Buffer& bytes);
  void SaveToFile(OutputStream& stream, const std::string& path, const Buffer& bytes);
  // Renames a store that failed to load out of the way of the first save.
  void KeepUnreadableStore();
  void Load(Serializable& target);
  void SaveAtStop() noexcept;

  std::unique_ptr<InputStream> input_;
  std::unique_ptr<OutputStream> output_;
  std::atomic<Serializable*> target_{nullptr};
  std::atomic<bool> modified_{false};
  std::atomic<bool> loaded_{false};
  std::atomic<uint64_t> sizeLimit_{kDefaultStoreSizeLimit};
  std::atomic<bool> periodicSaves_{true};
  // Serialises saves and loads, and guards the streams while they work.
  std::mutex storeLock_;
  // The store a load could not read; kept aside by the next file save.
  std::string unreadableStore_;
};

}  // namespace kw
