#pragma once

// The learnt model of the host's normal behaviour: a list of organisms
// (autoencoding networks, LearningOrganism) that are tested against every
// observation, trained on it when they reproduce it badly, trained from the
// training file, and now and then replaced by a generation bred by roulette
// selection.
//
//   Population population;                    // 5 random members
//   double residual = population.Activate(observation).At(0);
//   population.Age();                         // trains; every 4th also breeds
//
// Locking. Member i is guarded by lock i (GetLock(i), a ConcurrencyManager
// with bounded waits). Per-member work holds only that member's lock;
// whole-population work (SetPopulation, GetAllMembers) takes every lock in
// index order and releases exactly the locks it took. A member whose lock
// cannot be had in time is skipped, up to 20% of the members. Locks live in
// stable storage, grown under a small guard, so a held lock never moves.
// The own trainer serves one thread at a time. GetAge and the persistent
// resource pointer may be read from any thread.
//
// A persistent resource (Persistent, owned) saves the population when it
// has changed and loads it at start (Load). Serialized members:
// "Population" (the members, each with its type name, rebuilt through
// OrganismFactory) and "Age".
//
// Every draw comes from RandomGenerator, so after srand the same calls give
// the same members bit for bit.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "concurrency/ConcurrencyManager.h"
#include "host/Persistent.h"
#include "learning/LearningOrganism.h"
#include "learning/Organism.h"
#include "learning/Roulette.h"
#include "learning/Trainable.h"
#include "learning/Trainer.h"
#include "learning/Vector.h"
#include "serialization/ObjectList.h"

namespace kw {

class Population : public Serializable, public Trainable {
 public:
  static constexpr unsigned kDefaultSize = 5;
  static constexpr unsigned kDefaultGeneCount = 1171;
  // A member learns an observation only when its error is above this.
  static constexpr double kLearningThreshold = 0.03;
  // The share of members that may be skipped for being locked.
  static constexpr double kLockedTolerance = 0.2;
  // Every this many aging steps a new generation is bred.
  static constexpr unsigned kBreedingPeriod = 4;
  // The own trainer's MaxIterations (wins over its configuration).
  static constexpr double kTrainerIterations = 10.0;

  // 5 members of 1171 genes cloned from a new default LearningOrganism.
  Population();
  explicit Population(const Organism& prototype);
  Population(const Organism& prototype, unsigned count);
  Population(const Organism& prototype, unsigned count, unsigned geneCount);
  // No members; persistent (owned) is attached (see SetPersistent).
  explicit Population(Persistent* persistent);
  // The other's members (read under its read locks) and the wait times of
  // its locks; a copy of its persistent resource aimed at this population,
  // started when the other's is running. The age is not copied.
  Population(const Population& other);
  Population& operator=(const Population& other);
  // Releases the persistent resource (its last save included) before the
  // members go.
  ~Population() override;
  Population* Clone() const override { return new Population(*this); }

  // count clones of prototype, each given geneCount random genes, replace
  // the members (through SetPopulation); marks the resource modified.
  void MakeMembers(const Organism& prototype, unsigned count, unsigned geneCount);
  // Replaces the members with copies of those of list, under every write
  // lock. Failure: "Exception during Population::SetPopulation()." (no lock
  // held).
  void SetPopulation(const ObjectList& list);
  unsigned GetAge() const { return age_.load(); }
  void SetAge(unsigned age) { age_.store(age); }
  unsigned MemberCount() const { return memberCount_.load(); }

  // Releases the present resource, then owns persistent (null: none) and
  // makes this population its target.
  void SetPersistent(Persistent* persistent);
  // Stops the resource's job, destroys it, clears the pointer.
  void ReleasePersistent();
  // NotInitializedException "A persistent resource has not been set prior
  // to a call to Population::GetPersistent()."
  Persistent& GetPersistent() const;
  // Loads through the resource; a failure is logged and answered with a
  // fresh population (5 default members) that the resource will save.
  void Load();

  // Member index, unlocked. IncompatibleTypeException "Element is not
  // Trainable." or "Element is not a LearningOrganism."; an index beyond
  // the members fails with the list's index error.
  LearningOrganism& GetOrganism_NOT_PERSIST_THREAD_SAFE(unsigned index);
  // Tests every member (and with learn, teaches it; see the source); one
  // error per processed member. Non-finite input or target values are
  // refused before any member is touched.
  Vector TestAndLearn(const Vector& input, const Vector& target, bool reset, bool learn);
  // Every member trained by the own trainer on its training file.
  void TrainFromFile();
  // Replaces the members by children of two roulette-chosen parents.
  void CreateNewGeneration();

  // Trainable.
  // age + 1; every 4th step CreateNewGeneration; then TrainFromFile.
  void Age() override;
  // The first member's error, after testing and teaching every member.
  Vector Activate(const Vector& input) override;
  // TestAndLearn with reset and learn.
  void Train(const Vector& input, const Vector& target) override;
  // The mean error of TestAndLearn without learning.
  double Test(const Vector& input, const Vector& target, bool reset) override;
  // The own trainer's LoadTrainingSet.
  void LoadTrainingSet() override;
  // Every member's fitness, in member order.
  Vector CalculateFitnessValueList() override;

  // Each takes (or releases) every existing lock in index order. A lock
  // that cannot be taken releases those already taken and fails.
  virtual void ReadLockAll();
  virtual void ReadUnlockAll();
  virtual void WriteLockAll();
  virtual void WriteUnlockAll();
  // Lock index, made (with those before it) when missing.
  ConcurrencyManager& GetLock(unsigned index);
  unsigned LockCount() const;
  // The own trainer. Callers outside the population's own training keep to
  // one thread.
  Trainer& GetTrainer() { return trainer_; }

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 private:
  enum class LockKind { kRead, kWrite };

  void Initialise();
  // Takes every existing lock of kind in index order; on failure releases
  // the ones taken and rethrows. Returns how many were taken.
  unsigned LockAll(LockKind kind) const;
  void UnlockFirst(unsigned count, LockKind kind) const;
  static void Lock(ConcurrencyManager& lock, LockKind kind);
  static void Unlock(ConcurrencyManager& lock, LockKind kind);
  // Calls work(i) for each member i in index order, holding lock i of kind.
  // A member whose lock cannot be had in time is skipped (past the tolerated
  // share, the failure names operationMessage); a failure of work is thrown
  // as member i's failure. Stops where the members end meanwhile.
  void ForEachLockedMember(LockKind kind, const char* operationMessage,
                           const std::function<void(unsigned)>& work) const;
  ConcurrencyManager& LockAt(unsigned index) const;
  // Installs list as the members under every write lock.
  void InstallMembers(ObjectList&& list);
  // Copies of the members, under the read locks.
  ObjectList CopyMembers() const;
  void MarkModified() const;
  Organism& MemberAt(unsigned index) const;
  Trainable& TrainableAt(unsigned index) const;
  double TestMember(unsigned index, const Vector& input, const Vector& target, bool reset, bool learn);
  void CopyLockSettings(const Population& other);
  void AttachCopyOf(const Population& other);

  ObjectList members_;
  std::atomic<unsigned> memberCount_{0};
  mutable std::deque<ConcurrencyManager> locks_;
  mutable std::mutex locksGuard_;
  std::atomic<Persistent*> persistent_{nullptr};
  Trainer trainer_;
  std::mutex trainerGuard_;
  // One load at a time: a cycle and a re-test may both find the store not loaded yet.
  std::mutex loadGuard_;
  std::atomic<unsigned> age_{0};
  Roulette roulette_;
};

}  // namespace kw
