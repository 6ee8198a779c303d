/*
 * Implements the population. Members live in an ObjectList, each guarded by its own
 * ConcurrencyManager in a deque that grows under locksGuard_, and memberCount_ mirrors the list
 * size for lock-free reads. Per-member work goes through ForEachLockedMember, which counts lock
 * timeouts with SkipCounter. Whole-list changes go through InstallMembers, which holds every write
 * lock. Public operations run inside Wrapped, so failures surface as a base Exception naming the
 * operation. Age periodically breeds through CreateNewGeneration and then trains from file, and
 * each change marks the owned Persistent modified.
 */
#include "learning/Population.h"

#include <cmath>
#include <memory>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/Integer.h"
#include "foundation/RandomGenerator.h"
#include "foundation/TextBuilder.h"
#include "host/ActivityLog.h"
#include "learning/OrganismFactory.h"
#include "learning/StatisticsCalculator.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

constexpr const char* kPopulationKey = "Population";
constexpr const char* kAgeKey = "Age";

// Runs work; a failure reaches the caller as a base Exception with message
// and the failure as cause.
template <class Work>
auto Wrapped(const char* message, Work&& work) -> decltype(work()) {
  // decltype(work()) lets one wrapper serve both void and value-returning lambdas. A thrown value
  // that is not an Exception is replaced by the bare message, with no cause attached.
  try {
    return work();
  } catch (const Exception& e) {
    Exception failure{String(message)};
    failure += e;
    throw failure;
  } catch (...) {
    throw Exception(String(message));
  }
}

Exception ItemFailure(unsigned index, const Exception& cause) {
  TextBuilder text;
  text.Add("Error ocurred while processing item #: ").AddNumber(index);
  Exception failure(text.ToString());
  failure += cause;
  return failure;
}

// Used when work threw something other than an Exception, so there is no cause to chain.
Exception ItemFailure(unsigned index) {
  TextBuilder text;
  text.Add("Error ocurred while processing item #: ").AddNumber(index);
  return Exception(text.ToString());
}

// Throws at the first NaN or infinity: values {0.5, inf} fail naming position 1. An empty vector
// passes.
void CheckFinite(const Vector& values, const char* what) {
  for (unsigned i = 0; i < values.Count(); ++i) {
    if (!std::isfinite(values.Values()[i])) {
      TextBuilder text;
      text.Add("The ").Add(what).Add(" holds a value that is not a finite number at position ")
          .AddNumber(i).Add('.');
      throw InvalidArgumentException(text.ToString());
    }
  }
}

// Counts members skipped for their lock and fails once they exceed the
// tolerated share.
class SkipCounter {
 public:
  // limit_ is a double. With 5 members it is 1.0, so the first skip is tolerated and the second
  // throws. With 4 members it is 0.8, so even the first skip throws. With 0 members any skip
  // throws.
  SkipCounter(unsigned members, const char* operationMessage)
      : limit_(Population::kLockedTolerance * members), message_(operationMessage) {}
  void Skip(const Exception& timeout) {
    if (++skipped_ <= limit_) return;
    TextBuilder text;
    text.Add("A large percentage of items were locked. ").Add(message_);
    Exception failure(text.ToString());
    failure += timeout;
    throw failure;
  }

 private:
  double limit_;
  const char* message_;
  unsigned skipped_ = 0;
};

// The corner of the unit cube farther from r: ones when r is nearer the
// zeros, else zeros. The distances are summed as the vector magnitudes are
// (from 0.0, in index order): |r - 0| and |1 - r|.
bool OnesAreFarther(const Vector& r) {
  // For r = {0.2, 0.3}, nearZeros is 0.13 and nearOnes is 1.13, so this returns true and the
  // target becomes all ones.
  double nearZeros = 0.0;
  double nearOnes = 0.0;
  const double* values = r.Values();
  for (unsigned i = 0; i < r.Count(); ++i) {
    const double fromZero = values[i] + -0.0;
    const double fromOne = 1.0 + values[i] * -1.0;
    nearZeros += fromZero * fromZero;
    nearOnes += fromOne * fromOne;
  }
  // A tie returns false (every value 0.5, for instance), so the target is then all zeros.
  return std::sqrt(nearZeros) < std::sqrt(nearOnes);
}

}  // namespace

Population::Population() : Population(LearningOrganism()) {}

Population::Population(const Organism& prototype) : Population(prototype, kDefaultSize) {}

Population::Population(const Organism& prototype, unsigned count)
    : Population(prototype, count, kDefaultGeneCount) {}

// Initialise must come first. It clears persistent_ and age_ and fixes the trainer's iterations;
// MakeMembers' MarkModified then finds no resource and marks nothing.
Population::Population(const Organism& prototype, unsigned count, unsigned geneCount) {
  Initialise();
  MakeMembers(prototype, count, geneCount);
}

// Starts with no members and no locks; MemberCount stays 0 until members are installed.
Population::Population(Persistent* persistent) {
  Initialise();
  SetPersistent(persistent);
}

// trainer_ and roulette_ are default-constructed here, not copied, and the age stays at
// Initialise's 0. Lock settings are copied before InstallMembers takes those same locks.
Population::Population(const Population& other) : Serializable(other), Trainable(other) {
  Initialise();
  CopyLockSettings(other);
  InstallMembers(other.CopyMembers());
  AttachCopyOf(other);
}

// age_, trainer_ and the Trainable part keep this population's values; only the Serializable part,
// the lock settings, the members and the resource are taken from other.
Population& Population::operator=(const Population& other) {
  if (this == &other) return *this;
  Serializable::operator=(other);
  CopyLockSettings(other);
  InstallMembers(other.CopyMembers());
  AttachCopyOf(other);
  return *this;
}

Population::~Population() {
  try {
    ReleasePersistent();
  } catch (...) {
    // The job's Stop logs its own failures; nothing else can be done here.
  }
}

void Population::Initialise() {
  SetType("Population");
  persistent_.store(nullptr);
  age_.store(0);
  trainer_.SetMaxIterations(kTrainerIterations);
}

void Population::CopyLockSettings(const Population& other) {
  const unsigned count = other.LockCount();
  // Each assignment creates lock i here when it is missing.
  for (unsigned i = 0; i < count; ++i) LockAt(i) = other.LockAt(i);
}

// A null resource on the other side releases this one's resource. Otherwise this population owns a
// copy, which SetPersistent aims at it.
void Population::AttachCopyOf(const Population& other) {
  Persistent* theirs = other.persistent_.load();
  if (theirs == nullptr) {
    ReleasePersistent();
    return;
  }
  // The unique_ptr frees the copy if IsRunning throws before ownership passes to SetPersistent.
  auto copy = std::make_unique<Persistent>(*theirs);
  const bool running = theirs->IsRunning();
  SetPersistent(copy.release());
  // Start runs after SetPersistent, so the copied job already targets this population when it
  // starts.
  if (running) persistent_.load()->Start();
}

// Locks.

ConcurrencyManager& Population::LockAt(unsigned index) const {
  // A deque never moves existing elements on emplace_back, so references handed out earlier stay
  // valid while later callers grow it. On an empty deque, LockAt(3) makes locks 0 to 3.
  std::lock_guard<std::mutex> guard(locksGuard_);
  while (locks_.size() <= index) locks_.emplace_back();
  return locks_[index];
}

ConcurrencyManager& Population::GetLock(unsigned index) { return LockAt(index); }

unsigned Population::LockCount() const {
  std::lock_guard<std::mutex> guard(locksGuard_);
  return static_cast<unsigned>(locks_.size());
}

unsigned Population::LockAll(LockKind kind) const {
  // count is read once, so locks created afterwards are not taken, and callers must release by the
  // returned count. If lock k fails, locks 0 to k-1 are released before the rethrow.
  const unsigned count = LockCount();
  unsigned taken = 0;
  try {
    for (; taken < count; ++taken) {
      Lock(LockAt(taken), kind);
    }
  } catch (...) {
    UnlockFirst(taken, kind);
    throw;
  }
  return count;
}

void Population::UnlockFirst(unsigned count, LockKind kind) const {
  for (unsigned i = 0; i < count; ++i) Unlock(LockAt(i), kind);
}

void Population::Lock(ConcurrencyManager& lock, LockKind kind) {
  if (kind == LockKind::kRead) {
    lock.ReadLock();
  } else {
    lock.WriteLock();
  }
}

void Population::Unlock(ConcurrencyManager& lock, LockKind kind) {
  if (kind == LockKind::kRead) {
    lock.ReadUnlock();
  } else {
    lock.WriteUnlock();
  }
}

void Population::ForEachLockedMember(LockKind kind, const char* operationMessage,
                                     const std::function<void(unsigned)>& work) const {
  // The skip limit is fixed from the member count at entry.
  SkipCounter skips(MemberCount(), operationMessage);
  // MemberCount is re-read on every pass, so a list that shrinks ends the loop early and one that
  // grows extends it.
  for (unsigned i = 0; i < MemberCount(); ++i) {
    ConcurrencyManager& lock = LockAt(i);
    try {
      Lock(lock, kind);
    } catch (const ThreadTimeoutException& timeout) {
      skips.Skip(timeout);
      continue;
    }
    // The list itself is checked because memberCount_ is stored only after members_ has been
    // replaced.
    if (i >= static_cast<unsigned>(members_.Count())) {  // the member went meanwhile
      Unlock(lock, kind);
      break;
    }
    try {
      work(i);
    } catch (const Exception& e) {
      Unlock(lock, kind);
      // Every path releases lock i exactly once before leaving, including a failing work.
      throw ItemFailure(i, e);
    } catch (...) {
      Unlock(lock, kind);
      throw ItemFailure(i);
    }
    Unlock(lock, kind);
  }
}

void Population::ReadLockAll() { LockAll(LockKind::kRead); }
// Releasing by the current LockCount matches an earlier lock-all only when no lock was created in
// between.
void Population::ReadUnlockAll() { UnlockFirst(LockCount(), LockKind::kRead); }
void Population::WriteLockAll() { LockAll(LockKind::kWrite); }
void Population::WriteUnlockAll() { UnlockFirst(LockCount(), LockKind::kWrite); }

// Members.

void Population::InstallMembers(ObjectList&& list) {
  // The new members' locks exist before the locks are taken, so every lock
  // a later loop may use is held while the list changes.
  if (list.Count() > 0) LockAt(static_cast<unsigned>(list.Count()) - 1);
  const unsigned taken = LockAll(LockKind::kWrite);
  members_ = std::move(list);
  // memberCount_ changes while every taken write lock is still held.
  memberCount_.store(static_cast<unsigned>(members_.Count()));
  UnlockFirst(taken, LockKind::kWrite);
}

// The new list is built before any lock is taken, so only the swap itself waits for the members'
// locks.
void Population::SetPopulation(const ObjectList& list) {
  Wrapped("Exception during Population::SetPopulation().", [&] {
    ObjectList copy(list.Count());
    for (int i = 0; i < list.Count(); ++i) copy.Add(list[i]);
    InstallMembers(std::move(copy));
  });
}

ObjectList Population::CopyMembers() const {
  const unsigned taken = LockAll(LockKind::kRead);
  try {
    // The copy is built under read locks, which are released on both the return and the rethrow
    // path.
    ObjectList copy(members_);
    UnlockFirst(taken, LockKind::kRead);
    return copy;
  } catch (...) {
    UnlockFirst(taken, LockKind::kRead);
    throw;
  }
}

// Clones keep the prototype's class, so a LearningOrganism prototype gives LearningOrganism
// members. SetSize then replaces each clone's chromosome with geneCount random genes. A count of 0
// installs an empty list.
void Population::MakeMembers(const Organism& prototype, unsigned count, unsigned geneCount) {
  ObjectList made(static_cast<int>(count));
  for (unsigned i = 0; i < count; ++i) {
    std::unique_ptr<Organism> clone(prototype.Clone());
    clone->SetSize(geneCount);
    made.Adopt(std::move(clone));
  }
  // Only the install is wrapped; a failure while cloning or sizing propagates unwrapped, and
  // MarkModified is then not reached.
  Wrapped("Exception during Population::SetPopulation().", [&] { InstallMembers(std::move(made)); });
  MarkModified();
}

void Population::MarkModified() const {
  Persistent* persistent = persistent_.load();
  if (persistent != nullptr) persistent->SetModified(true);
}

Organism& Population::MemberAt(unsigned index) const {
  // dynamic_cast yields null for an element of another class, which is answered with
  // IncompatibleTypeException.
  auto* organism = dynamic_cast<Organism*>(members_[static_cast<int>(index)]);
  if (organism == nullptr) throw IncompatibleTypeException(String("Element is not an Organism."));
  return *organism;
}

Trainable& Population::TrainableAt(unsigned index) const {
  auto* trainable = dynamic_cast<Trainable*>(members_[static_cast<int>(index)]);
  if (trainable == nullptr) throw IncompatibleTypeException(String("Element is not Trainable."));
  return *trainable;
}

LearningOrganism& Population::GetOrganism_NOT_PERSIST_THREAD_SAFE(unsigned index) {
  // Called only for its check, so an element that is not Trainable fails with that message before
  // the LearningOrganism check.
  TrainableAt(index);
  auto* organism = dynamic_cast<LearningOrganism*>(members_[static_cast<int>(index)]);
  if (organism == nullptr) throw IncompatibleTypeException(String("Element is not a LearningOrganism."));
  return *organism;
}

// Persistence.

void Population::SetPersistent(Persistent* persistent) {
  ReleasePersistent();
  if (persistent == nullptr) return;
  // The target is set before the pointer is published, so threads that load persistent_ see a
  // resource already aimed here.
  persistent->SetTarget(this);
  persistent_.store(persistent);
}

void Population::ReleasePersistent() {
  // exchange takes the pointer atomically, so two concurrent releases stop and delete the resource
  // only once. Stop runs before the unique_ptr deletes it.
  std::unique_ptr<Persistent> released(persistent_.exchange(nullptr));
  if (released) released->Stop();
}

Persistent& Population::GetPersistent() const {
  Persistent* persistent = persistent_.load();
  if (persistent == nullptr) {
    throw NotInitializedException(
        String("A persistent resource has not been set prior to a call to Population::GetPersistent()."));
  }
  return *persistent;
}

void Population::Load() {
  // The lock-free null check comes first. IsLoaded is checked again under loadGuard_, so of two
  // concurrent calls only the first loads.
  Persistent* persistent = persistent_.load();
  if (persistent == nullptr) return;
  std::lock_guard<std::mutex> guard(loadGuard_);
  if (persistent->IsLoaded()) return;
  try {
    persistent->LoadFromPersistence();
  } catch (const Exception& e) {
    TextBuilder text;
    text.Add("Population::Load() starts a fresh population: the store could not be loaded.")
        .Add(e.StackTrace(String(",")));
    ActivityLog().WriteLine(text.ToString());
    // After a failure the members are rebuilt from defaults, which also marks the resource
    // modified. The resource is then flagged loaded, so later Load calls return early, and its job
    // is started.
    MakeMembers(LearningOrganism(), kDefaultSize, kDefaultGeneCount);
    persistent->SetLoaded(true);
    persistent->Start();
  }
}

// Learning.

double Population::TestMember(unsigned index, const Vector& input, const Vector& target, bool reset,
                              bool learn) {
  // Runs under member index's write lock. The returned error is measured before any training.
  LearningOrganism& member = GetOrganism_NOT_PERSIST_THREAD_SAFE(index);
  const double error = member.Test(input, target, reset);
  if (!learn) return error;
  // A member whose error exceeds 0.03 trains to reproduce the input, with input as its own target
  // rather than target. An error of 0.05 trains here; an error of 0.02 skips this step.
  if (error > kLearningThreshold) member.Train(input, input);
  const unsigned count = input.Count();
  Vector r(0.0, count);
  const RandomGenerator<double> random;
  // Every learning member also gets one pair regardless of its error: a random point r in the unit
  // cube. Its target is the cube corner farther from r. For r = {0.9, 0.8, 0.7}, nearZeros is 1.94
  // and nearOnes is 0.14, so the target is {0, 0, 0}.
  for (unsigned i = 0; i < count; ++i) r.Values()[i] = random.Next(1.0);
  member.Train(r, Vector(OnesAreFarther(r) ? 1.0 : 0.0, count));
  MarkModified();
  return error;
}

Vector Population::TestAndLearn(const Vector& input, const Vector& target, bool reset, bool learn) {
  static constexpr const char* kMessage = "Exception during Population::TestAndLearn().";
  return Wrapped(kMessage, [&] {
    // Both checks run before any lock is taken, so non-finite data touches no member.
    CheckFinite(input, "input");
    CheckFinite(target, "target");
    // One entry per processed member. Skipped members leave no entry, so positions match member
    // indices only when nothing was skipped.
    Vector errors;
    ForEachLockedMember(LockKind::kWrite, kMessage, [&](unsigned i) {
      errors.Append(TestMember(i, input, target, reset, learn));
    });
    return errors;
  });
}

Vector Population::Activate(const Vector& input) {
  return Wrapped("Exception ocurred during a call to Population::Activate().", [&] {
    // Activation always tests with reset and teaches, with the input as its own target. The result
    // holds the first processed member's error, which is member 0's only when member 0 was not
    // skipped.
    const Vector errors = TestAndLearn(input, input, true, true);
    if (errors.Count() == 0) {
      throw NotInitializedException(String("The population has no members to activate."));
    }
    // The first member's error (its shortest text reads back to it).
    return Vector(errors.At(0));
  });
}

void Population::Train(const Vector& input, const Vector& target) {
  Wrapped("Exception ocurred during a call to Population::Train().",
          [&] { TestAndLearn(input, target, true, true); });
}

double Population::Test(const Vector& input, const Vector& target, bool reset) {
  return Wrapped("Exception ocurred during a call to Population::Test().", [&] {
    const Vector errors = TestAndLearn(input, target, reset, false);
    if (errors.Count() == 0) {
      throw NotInitializedException(String("The population has no members to test."));
    }
    // Errors {0.1, 0.3} give 0.2.
    return StatisticsCalculator<double>(errors).Mean();
  });
}

Vector Population::CalculateFitnessValueList() {
  static constexpr const char* kMessage = "Exception during Population::CalculateFitnessValueList().";
  return Wrapped(kMessage, [&] {
    Vector fitness;
    // Read locks suffice because fitness only reads. Skipped members leave no entry, so the list
    // may be shorter than the population.
    ForEachLockedMember(LockKind::kRead, kMessage,
                        [&](unsigned i) { fitness.Append(MemberAt(i).GetFitness()); });
    return fitness;
  });
}

void Population::LoadTrainingSet() {
  // trainerGuard_ keeps the single trainer to one caller at a time.
  std::lock_guard<std::mutex> guard(trainerGuard_);
  trainer_.LoadTrainingSet();
}

void Population::TrainFromFile() {
  static constexpr const char* kMessage = "Exception during Population::TrainFromFile().";
  Wrapped(kMessage, [&] {
    // The guard is held across the whole loop, so the trainer serves one member at a time.
    std::lock_guard<std::mutex> guard(trainerGuard_);
    ForEachLockedMember(LockKind::kWrite, kMessage, [&](unsigned i) {
      trainer_.SetTrainable(&TrainableAt(i));
      try {
        trainer_.Train();
      } catch (...) {
        // The trainable pointer is cleared on both paths, so the trainer never keeps a member
        // after its lock is released.
        trainer_.SetTrainable(nullptr);
        throw;
      }
      trainer_.SetTrainable(nullptr);
    });
    // Reached only when every member finished, or was skipped, without failure.
    MarkModified();
  });
}

void Population::CreateNewGeneration() {
  Wrapped("Exception during Population::CreateNewGeneration().", [&] {
    // count is read once; the new generation has exactly that many children.
    const unsigned count = MemberCount();
    ObjectList next(static_cast<int>(count));
    const Vector fitness = CalculateFitnessValueList();
    // a and b index the fitness list, which matches the members one for one only when no member
    // was skipped.
    const unsigned a = roulette_.ChoseOrganism(fitness);
    const unsigned b = roulette_.ChoseOrganism(fitness);
    ConcurrencyManager& lockA = LockAt(a);
    ConcurrencyManager& lockB = LockAt(b);
    // Both locks are taken again for each child, and parent a ages twice before each mating, so
    // a's genes drift across the children while b stays fixed. With 5 members there are 5 children
    // of a and b, after 10 Age calls on a.
    for (unsigned i = 0; i < count; ++i) {
      // Aging changes parent a, so it is held for writing; the writer may
      // also read b when a and b are the same member.
      try {
        lockA.WriteLock();
      } catch (const Exception& e) {
        throw ItemFailure(i, e);
      }
      try {
        lockB.ReadLock();
      } catch (const Exception& e) {
        lockA.WriteUnlock();
        throw ItemFailure(i, e);
      }
      try {
        LearningOrganism& parentA = GetOrganism_NOT_PERSIST_THREAD_SAFE(a);
        const LearningOrganism& parentB = GetOrganism_NOT_PERSIST_THREAD_SAFE(b);
        parentA.Age();
        parentA.Age();
        next.Adopt(parentA.Mate(parentB));
      } catch (const Exception& e) {
        lockB.ReadUnlock();
        lockA.WriteUnlock();
        throw ItemFailure(i, e);
      }
      lockB.ReadUnlock();
      lockA.WriteUnlock();
    }
    // The old members are replaced only after every child exists. A failure before this leaves
    // them in place, though parent a may already be aged.
    InstallMembers(std::move(next));
    MarkModified();
  });
}

void Population::Age() {
  Wrapped("Exception ocurred during Population::Age().", [&] {
    // fetch_add returns the old value, so each call sees a distinct age even when calls run
    // concurrently. Ages 4, 8 and 12 breed; ages 1 to 3 only train.
    const unsigned age = age_.fetch_add(1) + 1;
    if (age % kBreedingPeriod == 0) CreateNewGeneration();
    // Training follows breeding, so a new generation is trained at once.
    TrainFromFile();
  });
}

// Serialization.

AttributeList Population::GetAllMembers(const SerializationParser* parser) const {
  return Wrapped("Exception during Population::GetAllMembers().", [&] {
    const unsigned taken = LockAll(LockKind::kRead);
    AttributeList members;
    try {
      // Only the list's serialization needs the read locks, and they are released on both paths.
      members.Add(String(kPopulationKey), members_.Serialize(parser).ToString());
    } catch (...) {
      UnlockFirst(taken, LockKind::kRead);
      throw;
    }
    UnlockFirst(taken, LockKind::kRead);
    // The age is read after the locks are released, so it may belong to a later step than the
    // members.
    members.Add(String(kAgeKey), Integer(static_cast<int>(age_.load())).ToString());
    return members;
  });
}

void Population::SetAllMembers(const AttributeList& members, const SerializationParser* parser) {
  Wrapped("Exception during Population::SetAllMembers().", [&] {
    ObjectList read;
    // Members are rebuilt through OrganismFactory from their serialized type names.
    read.Deserialize(parser, SerializedObject(members.Find(String(kPopulationKey)).GetValue()),
                     OrganismFactory::Instance());
    // Every LearningOrganism read must have the topology of a default LayerSizes; other organisms
    // are not checked.
    const LayerSizes shape;
    for (int i = 0; i < read.Count(); ++i) {
      const auto* organism = dynamic_cast<const LearningOrganism*>(read[i]);
      if (organism != nullptr && !(organism->GetNeuralNetwork().GetTopology() == shape)) {
        TextBuilder text;
        text.Add("Member ").AddNumber(i).Add(" does not have the shape ").Add(shape.ToString())
            .Add(" of the population's networks.");
        throw IncompatibleTypeException(text.ToString());
      }
    }
    // Age is parsed before InstallMembers, so a failure while parsing it leaves the current
    // members untouched.
    const long long age = Integer::ParseLong(members.Find(String(kAgeKey)).GetValue());
    InstallMembers(std::move(read));
    // age_ is stored after the members, so readers may briefly see the new members with the old
    // age.
    age_.store(static_cast<unsigned>(age));
  });
}

}  // namespace kw
