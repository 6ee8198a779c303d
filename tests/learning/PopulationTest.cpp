/*
 * Drives Population through its public calls, using either real LearningOrganism members or
 * ScriptedOrganism members. Scripted members have fixed test errors and record their lessons in a
 * Script shared by every clone. Several tests replay a population step on copies of its members
 * under the same std::srand seed and compare the serialized networks, so they depend on the
 * population drawing random numbers in exactly that order. Other tests hold member locks from a
 * second thread through LockHolder with short waits, build text with a wrongly shaped network, or
 * store the population in a file under a temporary directory.
 */
#include "learning/Population.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/RandomGenerator.h"
#include "host/File.h"
#include "learning/Roulette.h"
#include "serialization/AttributeList.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A member whose test error is chosen by the test; it records its lessons.
class ScriptedOrganism : public LearningOrganism {
 public:
  // Shared by the prototype and every clone. Errors are looked up by id minus one, and made hands
  // out ids 1, 2, 3 as clones are copied.
  struct Script {
    std::vector<double> errors;  // by member, in cloning order
    unsigned made = 0;
    std::vector<std::pair<unsigned, Vector>> lessons;  // member, target
    std::vector<std::pair<unsigned, Vector>> inputs;
  };
  explicit ScriptedOrganism(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  ScriptedOrganism(const ScriptedOrganism& other)
      : LearningOrganism(other), script_(other.script_), id_(++script_->made) {}
  ScriptedOrganism* Clone() const override { return new ScriptedOrganism(*this); }
  // The error ignores the input and target and comes from the script.
  double Test(const Vector&, const Vector&, bool) override { return script_->errors.at(id_ - 1); }
  // Records both the input and the target against the member's index, in call order.
  void Train(const Vector& input, const Vector& target) override {
    script_->inputs.emplace_back(id_ - 1, input);
    script_->lessons.emplace_back(id_ - 1, target);
  }

 private:
  std::shared_ptr<Script> script_;
  unsigned id_ = 0;
};

// Returns 33 values rising by 0.02 from base; the default gives 0.2, 0.22 and so on up to 0.84.
Vector Observation(double base = 0.2) {
  Vector values(0.0, 33);
  for (unsigned i = 0; i < 33; ++i) values.Values()[i] = base + 0.02 * i;
  return values;
}

// Returns a network's serialized text, used to compare weights exactly.
std::string Weights(const LearningOrganism& organism) {
  return StdText(organism.GetNeuralNetwork().Serialize().ToString());
}

// Holds a member's lock from another thread until released.
class LockHolder {
 public:
  // The constructor waits until the other thread holds the lock, so the test goes on only once the
  // member is blocked. The destructor lets go and joins, so the lock is released before the holder
  // goes out of scope.
  LockHolder(ConcurrencyManager& lock, bool write) {
    std::future<void> released = release_.get_future();
    thread_ = std::thread([this, &lock, write, released = std::move(released)]() mutable {
      write ? lock.WriteLock() : lock.ReadLock();
      held_.set_value();
      released.wait();
      write ? lock.WriteUnlock() : lock.ReadUnlock();
    });
    held_.get_future().wait();
  }
  ~LockHolder() {
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> held_;
  std::promise<void> release_;
  std::thread thread_;
};

// Sets the read and write waits of the first count locks to 20 so that blocked calls give up
// instead of stalling the test.
void ShortWaits(Population& population, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    population.GetLock(i).SetReadWaitTime(20);
    population.GetLock(i).SetWriteWaitTime(20);
  }
}

// Walks the exception and its causes, matching messages exactly.
bool ChainHolds(const Exception& e, const std::string& message) {
  for (const Exception* link = &e; link != nullptr; link = link->GetCause()) {
    if (StdText(link->GetMessage()) == message) return true;
  }
  return false;
}

bool ChainHoldsType(const Exception& e, const std::string& type) {
  for (const Exception* link = &e; link != nullptr; link = link->GetCause()) {
    if (StdText(link->GetType()) == type) return true;
  }
  return false;
}

class PopulationTest : public ::testing::Test {
 protected:
  PopulationTest() : home_(true) {}
  TemporaryDirectory home_;
};

TEST_F(PopulationTest, DefaultPopulation) {
  Population population;
  // A default population has five members, age 0, a trainer capped at 10 iterations and
  // chromosomes of 1171 genes. It has no store, so GetPersistent throws.
  EXPECT_EQ(population.MemberCount(), 5u);
  EXPECT_EQ(population.GetAge(), 0u);
  EXPECT_EQ(population.GetTrainer().GetMaxIterations(), 10.0);
  EXPECT_EQ(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(4).GetChromosome().GetGenes().Count(), 1171u);
  try {
    population.GetPersistent();
    FAIL();
  } catch (const NotInitializedException& e) {
    EXPECT_EQ(StdText(e.GetMessage()),
              "A persistent resource has not been set prior to a call to Population::GetPersistent().");
  }
}

// The Part's steps written out over copies of the members.
TEST_F(PopulationTest, TestAndLearnFollowsTheStepsExactly) {
  // Seed 7 fixes the members' starting weights before the copies are taken.
  srand(7);
  Population population(LearningOrganism(), 3);
  std::vector<LearningOrganism> copies;
  for (unsigned i = 0; i < 3; ++i) copies.push_back(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i));
  const Vector input = Observation();

  // Both runs start from seed 42 so that the random counter-examples drawn below match the ones
  // the population drew.
  srand(42);
  const Vector errors = population.TestAndLearn(input, input, true, true);

  srand(42);
  std::vector<double> expected;
  for (LearningOrganism& member : copies) {
    const double e = member.Test(input, input, true);
    // A member learns the input itself only when its error is above 0.03.
    if (e > 0.03) member.Train(input, input);
    Vector r(0.0, 33);
    for (unsigned j = 0; j < 33; ++j) r.Values()[j] = RandomGenerator<double>().Next(1.0);
    const Vector ones(1.0, 33);
    const Vector zeros(0.0, 33);
    // The target is the corner farther from r. For example, r of all 0.1 lies about 0.57 from
    // zeros and 5.17 from ones, so the member learns ones.
    member.Train(r, (r - zeros).Magnitude() < (ones - r).Magnitude() ? ones : zeros);
    expected.push_back(e);
  }
  ASSERT_EQ(errors.Count(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(errors.At(i), expected[i]);
    EXPECT_EQ(Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i)), Weights(copies[i]));
  }
}

TEST_F(PopulationTest, LessonsFollowTheThreshold) {
  auto script = std::make_shared<ScriptedOrganism::Script>();
  // 0.03 sits exactly on the threshold and is not above it; 0.0300001 is just above it.
  script->errors = {0.03, 0.0300001, 0.5};
  // The three members are clones 1 to 3 of the prototype, taking errors 0.03, 0.0300001 and 0.5 in
  // that order.
  Population population(ScriptedOrganism(script), 3, 1171);
  const Vector input = Observation();
  const Vector other = Observation(0.5);
  population.Train(input, other);
  // Member 0 (exactly 0.03) gets only its counter-example; the others first
  // learn the input itself.
  ASSERT_EQ(script->lessons.size(), 5u);
  EXPECT_EQ(script->lessons[0].first, 0u);
  EXPECT_EQ(script->lessons[1].first, 1u);
  EXPECT_EQ(script->lessons[1].second, input);
  EXPECT_EQ(script->inputs[1].second, input);
  EXPECT_EQ(script->lessons[3].second, input);
  // Lessons 0, 2 and 4 are the random counter-examples, each aimed at all ones or all zeros.
  for (unsigned lesson : {0u, 2u, 4u}) {
    const Vector& corner = script->lessons[lesson].second;
    EXPECT_TRUE(corner == Vector(1.0, 33) || corner == Vector(0.0, 33));
  }
  script->lessons.clear();
  // Test averages the members' errors and gives no lessons.
  EXPECT_DOUBLE_EQ(population.Test(input, other, true), (0.03 + 0.0300001 + 0.5) / 3);
  EXPECT_TRUE(script->lessons.empty());
}

TEST_F(PopulationTest, ActivateAnswersTheFirstMembersError) {
  auto script = std::make_shared<ScriptedOrganism::Script>();
  script->errors = {0.1234567890123, 0.9, 0.8, 0.7};
  Population several(ScriptedOrganism(script), 3, 1171);
  // With several members, Activate returns only the first member's error.
  EXPECT_EQ(several.Activate(Observation()).At(0), 0.1234567890123);
  // Ids keep counting across populations that share one script, so this lone member is the fourth
  // clone and answers 0.7.
  Population one(ScriptedOrganism(script), 1, 1171);
  EXPECT_EQ(one.Activate(Observation()).At(0), 0.7);
}

TEST_F(PopulationTest, LockedMembersAreSkippedUpToAFifth) {
  auto script = std::make_shared<ScriptedOrganism::Script>();
  script->errors = {0.1, 0.2, 0.3, 0.4, 0.5};
  Population population(ScriptedOrganism(script), 5, 1171);
  ShortWaits(population, 5);
  {
    // While member 0 is write-locked elsewhere, TestAndLearn and the fitness list skip it and
    // cover the other four.
    LockHolder first(population.GetLock(0), true);
    const Vector errors = population.TestAndLearn(Observation(), Observation(), true, false);
    EXPECT_EQ(errors, Vector(List<double>{0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(population.CalculateFitnessValueList().Count(), 4u);
    // A second locked member, two of five, is too many: the call fails with a timeout in its cause
    // chain.
    LockHolder second(population.GetLock(3), true);
    try {
      population.TestAndLearn(Observation(), Observation(), true, false);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(StdText(e.GetMessage()), "Exception during Population::TestAndLearn().");
      EXPECT_TRUE(ChainHolds(e, "A large percentage of items were locked. Exception during Population::TestAndLearn()."));
      EXPECT_TRUE(ChainHoldsType(e, "ThreadTimeoutException"));
    }
  }
}

TEST_F(PopulationTest, PartialLockAllReleasesExactlyTheLocksTaken) {
  Population population(LearningOrganism(), 3);
  ShortWaits(population, 3);
  {
    LockHolder blocker(population.GetLock(2), true);
    ObjectList replacement;
    replacement.Add(&population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0));
    try {
      // SetPopulation has to lock every member and times out on member 2.
      population.SetPopulation(replacement);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(StdText(e.GetMessage()), "Exception during Population::SetPopulation().");
    }
    // GetAllMembers and WriteLockAll fail the same way, and the member count stays 3.
    EXPECT_THROW(population.GetAllMembers(nullptr), Exception);
    EXPECT_THROW(population.WriteLockAll(), ThreadTimeoutException);
    EXPECT_EQ(population.MemberCount(), 3u);
  }
  // Locks 0 and 1 were given back: another thread can write-lock them.
  std::thread other([&] {
    for (unsigned i = 0; i < 3; ++i) {
      // This runs on a new thread, so a lock still held by the test thread would make the wait
      // time out.
      EXPECT_NO_THROW(population.GetLock(i).WriteLock());
      population.GetLock(i).WriteUnlock();
    }
  });
  other.join();
}

TEST_F(PopulationTest, NonFiniteObservationsAreRefusedUntouched) {
  Population population(LearningOrganism(), 2);
  const std::string before = Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0));
  Vector bad = Observation();
  // A NaN in the middle and an infinity at the start are both refused, with an
  // InvalidArgumentException as a cause.
  bad.Values()[5] = std::nan("");
  Vector infinite = Observation();
  infinite.Values()[0] = INFINITY;
  for (const Vector& input : {bad, infinite}) {
    try {
      population.Activate(input);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(StdText(e.GetMessage()), "Exception ocurred during a call to Population::Activate().");
      EXPECT_TRUE(ChainHoldsType(e, "InvalidArgumentException"));
    }
  }
  // A bad target is refused too, and member 0's weights have not changed.
  EXPECT_THROW(population.Train(Observation(), bad), Exception);
  EXPECT_EQ(Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0)), before);
}

TEST_F(PopulationTest, EmptyPopulationIsNotRatedNormal) {
  // With no members, Activate and Test fail with a NotInitializedException as the direct cause.
  Population population(LearningOrganism(), 0);
  for (const auto& [message, call] :
       std::vector<std::pair<std::string, std::function<void()>>>{
           {"Exception ocurred during a call to Population::Activate().", [&] { population.Activate(Observation()); }},
           {"Exception ocurred during a call to Population::Test().",
            [&] { population.Test(Observation(), Observation(), true); }}}) {
    try {
      call();
      FAIL() << message;
    } catch (const Exception& e) {
      EXPECT_EQ(StdText(e.GetMessage()), message);
      ASSERT_NE(e.GetCause(), nullptr);
      EXPECT_EQ(StdText(e.GetCause()->GetType()), "NotInitializedException");
    }
  }
}

TEST_F(PopulationTest, MemberFailuresNameTheMember) {
  Population population(LearningOrganism(), 2);
  const std::string before = Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0));
  // One case has an input of 32 values and the other a target of 34, against networks built for
  // 33.
  const struct {
    const char* label;
    Vector input;
    Vector target;
  } cases[] = {{"short input", Vector(0.5, 32), Vector(0.5, 33)},
               {"long target", Observation(), Vector(0.5, 34)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      population.Train(c.input, c.target);
      FAIL();
    } catch (const Exception& e) {
      // The cause chain names the failing member, item 0, and its weights stay unchanged.
      EXPECT_TRUE(ChainHolds(e, "Error ocurred while processing item #: 0"));
    }
    EXPECT_EQ(Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0)), before);
  }
  // Members of plain Organism cannot be trained, so Activate fails, yet the fitness list still has
  // one entry per member.
  Population plain(Organism(), 2, 10);
  try {
    plain.Activate(Observation());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(ChainHolds(e, "Element is not Trainable."));
  }
  EXPECT_EQ(plain.CalculateFitnessValueList().Count(), 2u);
}

TEST_F(PopulationTest, RouletteChoosesByFitness) {
  // With fitness {0, 0, 5}, only a draw of exactly 0 is expected to pick member 0; every other
  // draw of Next(5.0) picks member 2.
  const Vector fitness(List<double>{0, 0, 5});
  for (unsigned seed = 1; seed < 200; ++seed) {
    srand(seed);
    const double draw = RandomGenerator<double>().Next(5.0);
    srand(seed);
    EXPECT_EQ(Roulette().ChoseOrganism(fitness), draw == 0.0 ? 0u : 2u);
  }
  // All-zero fitness picks member 0, while an empty list or a NaN fitness throws
  // NotInitializedException.
  EXPECT_EQ(Roulette().ChoseOrganism(Vector(List<double>{0, 0, 0})), 0u);
  for (const Vector& bad : {Vector(), Vector(List<double>{1, std::nan(""), 1})}) {
    try {
      Roulette().ChoseOrganism(bad);
      FAIL();
    } catch (const NotInitializedException& e) {
      EXPECT_EQ(StdText(e.GetMessage()),
                "Error detected during Roulette::ChoseOrganism(). Probability is inconsistent with item "
                "fitness. Perhaps not initialized?");
    }
  }
}

TEST_F(PopulationTest, NewGenerationDescendsFromTwoParents) {
  srand(5);
  Population population(LearningOrganism(), 4);
  // Three activations record scores so that the members have a fitness to be chosen by.
  for (int i = 0; i < 3; ++i) population.Activate(Observation(0.1 * i));
  std::vector<LearningOrganism> copies;
  for (unsigned i = 0; i < 4; ++i) copies.push_back(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i));
  // The fitness comes from the recorded scores, which copies do not carry.
  const Vector fitness = population.CalculateFitnessValueList();

  srand(99);
  population.CreateNewGeneration();

  // Replaying seed 99, two roulette picks choose parents a and b. Then, for each child, parent a
  // ages twice and mates with b.
  srand(99);
  const unsigned a = Roulette().ChoseOrganism(fitness);
  const unsigned b = Roulette().ChoseOrganism(fitness);
  ASSERT_EQ(population.MemberCount(), 4u);
  for (unsigned i = 0; i < 4; ++i) {
    // The ages accumulate on copies[a], so each child comes from a parent aged two steps further
    // than the last.
    copies[a].Age();
    copies[a].Age();
    const std::unique_ptr<Organism> child = copies[a].Mate(copies[b]);
    const auto& expected = dynamic_cast<const LearningOrganism&>(*child);
    EXPECT_EQ(Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i)), Weights(expected)) << i;
    // Newborn members have no recorded scores, so their fitness is 0.
    EXPECT_EQ(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i).GetFitness(), 0.0);
  }
}

TEST_F(PopulationTest, AgingBreedsEveryFourthStepAndAlwaysTrains) {
  std::string text;
  // Builds ten rows of 66 comma-separated values, each ended by \r\n. The first value runs from
  // 0.0 to 0.9 and the rest are 0.5.
  for (int i = 0; i < 10; ++i) {
    text += std::to_string(0.1 * i);
    for (int f = 1; f < 66; ++f) text += ",0.5";
    text += "\r\n";
  }
  // Aging trains from this activations file.
  home_.Write("KestrelwardActivationsN2.kwl", text);
  Population population(LearningOrganism(), 2);
  population.GetTrainer().SetTolerance(100);  // each training run stops after its first test
  for (unsigned step = 1; step <= 8; ++step) {
    const LearningOrganism* before = &population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0);
    const double fitness = before->GetFitness();
    population.Age();
    const LearningOrganism* after = &population.GetOrganism_NOT_PERSIST_THREAD_SAFE(0);
    EXPECT_EQ(population.GetAge(), step);
    // Member 0 is a different object only after steps 4 and 8, when a new generation replaces the
    // members.
    EXPECT_EQ(before != after, step % 4 == 0) << step;
    // Every step's training run tested the members: 3 more scores each.
    EXPECT_GT(after->GetFitness(), step % 4 == 0 ? 0.0 : fitness);
  }
}

TEST_F(PopulationTest, StoreRoundTripKeepsMembersAndAge) {
  srand(3);
  Population population(LearningOrganism(), 3);
  population.Activate(Observation());  // momentum of a lesson
  population.SetAge(7);
  const String text = population.Serialize().ToString();
  Population read(LearningOrganism(), 0);
  // A population built empty takes the three members and age 7 from the text.
  read.Deserialize(SerializedObject(text));
  EXPECT_EQ(read.GetAge(), 7u);
  ASSERT_EQ(read.MemberCount(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(Weights(read.GetOrganism_NOT_PERSIST_THREAD_SAFE(i)), Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i)));
    EXPECT_EQ(read.GetOrganism_NOT_PERSIST_THREAD_SAFE(i).GetFitness(), 0.0);  // scores are not stored
  }
  // Serializing what was read gives back the same text.
  EXPECT_EQ(StdText(read.Serialize().ToString()), StdText(text));
}

// Writes the members it is given under any type name.
class Stand : public Serializable {
 public:
  // Serializes the given members under the given type name, so a test can write text that no real
  // object would produce.
  Stand(const char* type, AttributeList members) : members_(std::move(members)) { SetType(type); }
  Stand* Clone() const override { return new Stand(*this); }
  AttributeList GetAllMembers(const SerializationParser*) const override { return members_; }

 private:
  AttributeList members_;
};

TEST_F(PopulationTest, WrongMemberShapeIsRefused) {
  LearningOrganism member;
  AttributeList memberFields = member.GetAllMembers(nullptr);
  NeuralNetwork small;
  // A 3, 2, 3 network does not match the population's 33, 16, 33 networks.
  small.SetTopology(LayerSizes{3, 2, 3});
  memberFields.Add(String("NeuralNetwork"), small.Serialize().ToString());
  ObjectList list;
  list.Add(&member);
  const Stand odd("LearningOrganism", memberFields);
  list.Add(&odd);
  AttributeList populationFields;
  populationFields.Add(String("Population"), list.Serialize().ToString());
  populationFields.Add(String("Age"), String("2"));
  // The text holds a valid member 0, the misshaped member 1 and age 2.
  const String text = Stand("Population", populationFields).Serialize().ToString();

  Population read(LearningOrganism(), 1);
  const std::string before = Weights(read.GetOrganism_NOT_PERSIST_THREAD_SAFE(0));
  try {
    read.Deserialize(SerializedObject(text));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(ChainHolds(e, "Member 1 does not have the shape 33,16,33 of the population's networks."));
    EXPECT_TRUE(ChainHolds(e, "Exception during Population::SetAllMembers()."));
  }
  // The refusal is all or nothing: the old member, its weights and age 0 remain.
  EXPECT_EQ(read.MemberCount(), 1u);
  EXPECT_EQ(read.GetAge(), 0u);
  EXPECT_EQ(Weights(read.GetOrganism_NOT_PERSIST_THREAD_SAFE(0)), before);
}

// Reads from and writes to the same file, with a start delay of 2.
Persistent* FileStore(const String& path) {
  InputStream input;
  input.SetDataSource(File(path));
  OutputStream output;
  output.SetDataSource(File(path));
  auto* persistent = new Persistent(&input, &output);
  persistent->SetStartDelay(2);
  return persistent;
}

TEST_F(PopulationTest, UnreadableStoreGivesAFreshPopulationAndIsKept) {
  home_.Write("Population.kwl", "damaged");
  // A population given a store starts empty and fills only on Load.
  Population population(FileStore(home_.PathOf("Population.kwl")));
  EXPECT_EQ(population.MemberCount(), 0u);
  population.Load();
  // The damaged file gives a fresh default population of five, marked loaded and modified so that
  // it will be written, and the store is running.
  EXPECT_EQ(population.MemberCount(), 5u);
  EXPECT_TRUE(population.GetPersistent().IsLoaded());
  EXPECT_TRUE(population.GetPersistent().IsModified());
  EXPECT_TRUE(population.GetPersistent().IsRunning());
  population.GetPersistent().MakePersistent();
  // Saving keeps the damaged text under a .unreadable suffix rather than losing it.
  EXPECT_EQ(home_.Read("Population.kwl.unreadable"), "damaged");
  Population reloaded(FileStore(home_.PathOf("Population.kwl")));
  reloaded.GetPersistent().LoadFromPersistence();
  EXPECT_EQ(Weights(reloaded.GetOrganism_NOT_PERSIST_THREAD_SAFE(4)),
            Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(4)));
}

TEST_F(PopulationTest, CopyOutlivesItsOriginal) {
  auto original = std::make_unique<Population>(LearningOrganism(), 2);
  original->SetPersistent(FileStore(home_.PathOf("Population.kwl")));
  original->SetAge(3);
  // The copy gets its own store aimed at itself and starts at age 0 rather than the original's 3.
  Population copy(*original);
  const std::string weights = Weights(original->GetOrganism_NOT_PERSIST_THREAD_SAFE(1));
  EXPECT_NE(&copy.GetPersistent(), &original->GetPersistent());
  EXPECT_EQ(copy.GetPersistent().GetTarget(), &copy);
  EXPECT_EQ(copy.GetAge(), 0u);
  // Destroying the original must not disturb the copy's store, which still records changes and
  // saves.
  original.reset();
  copy.Activate(Observation());
  EXPECT_TRUE(copy.GetPersistent().IsModified());
  copy.GetPersistent().MakePersistent();
  Population read(LearningOrganism(), 0);
  read.Deserialize(SerializedObject(String(home_.Read("Population.kwl").c_str())));
  EXPECT_EQ(Weights(read.GetOrganism_NOT_PERSIST_THREAD_SAFE(0)), Weights(copy.GetOrganism_NOT_PERSIST_THREAD_SAFE(0)));

  Population assigned(LearningOrganism(), 1);
  // Assignment takes the other population's members and points the store at the assignee.
  // Assigning a population to itself keeps both members.
  assigned = copy;
  EXPECT_EQ(assigned.MemberCount(), 2u);
  EXPECT_EQ(assigned.GetPersistent().GetTarget(), &assigned);
  assigned = assigned;
  EXPECT_EQ(assigned.MemberCount(), 2u);
  (void)weights;
}

TEST_F(PopulationTest, ConcurrentUseKeepsThePopulationWhole) {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    text += std::to_string(0.1 * i);
    for (int f = 1; f < 66; ++f) text += ",0.25";
    text += "\r\n";
  }
  home_.Write("KestrelwardActivationsN2.kwl", text);
  Population population;
  // One iteration per training run keeps each round short.
  population.GetTrainer().SetMaxIterations(1);
  population.SetPersistent(FileStore(home_.PathOf("Population.kwl")));
  ShortWaits(population, 5);
  std::atomic<int> unexpected{0};
  // Runs the work six times and lets only exceptions that HoldsThreadTimeout accepts pass. Any
  // other failure is counted and reported with its stack trace.
  const auto guarded = [&](const std::function<void()>& work) {
    for (int round = 0; round < 6; ++round) {
      try {
        work();
      } catch (const Exception& e) {
        // Only lock waits that ran out may surface.
        if (!HoldsThreadTimeout(e)) {
          ++unexpected;
          ADD_FAILURE() << StdText(e.StackTrace(String(",")));
        }
      }
    }
  };
  // Six threads activate, train, breed, rate fitness, save and train from file at the same time.
  std::vector<std::thread> threads;
  threads.emplace_back([&] { guarded([&] { population.Activate(Observation()); }); });
  threads.emplace_back([&] { guarded([&] { population.Train(Observation(0.3), Observation(0.3)); }); });
  threads.emplace_back([&] { guarded([&] { population.CreateNewGeneration(); }); });
  threads.emplace_back([&] { guarded([&] { population.CalculateFitnessValueList(); }); });
  threads.emplace_back([&] {
    guarded([&] {
      population.GetPersistent().SetModified(true);
      population.GetPersistent().MakePersistent();
    });
  });
  threads.emplace_back([&] { guarded([&] { population.TrainFromFile(); }); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(unexpected.load(), 0);
  // Afterwards all five members remain, and a final save reads back to the same weights.
  EXPECT_EQ(population.MemberCount(), 5u);
  population.GetPersistent().SetModified(true);
  population.GetPersistent().MakePersistent();
  Population read(LearningOrganism(), 0);
  read.Deserialize(SerializedObject(String(home_.Read("Population.kwl").c_str())));
  ASSERT_EQ(read.MemberCount(), 5u);
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(Weights(read.GetOrganism_NOT_PERSIST_THREAD_SAFE(i)), Weights(population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i)));
  }
}

}  // namespace
}  // namespace kw
