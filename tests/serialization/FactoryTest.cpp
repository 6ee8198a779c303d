/*
 * Tests Factory through AnimalFactory, whose Populate registers prototypes keyed by their type.
 * Population is lazy: it runs once, on the first lookup. Get returns the stored prototype, while
 * Create returns a separate new object. CreateFromSerialized reads the TYPE property to choose a
 * prototype and fills a copy from the text. For an unknown key, a factory either returns its
 * DefaultPrototype or throws ItemNotFoundException naming the factory, with a cause saying no
 * default exists.
 */
#include "serialization/Factory.h"

#include <gtest/gtest.h>

#include "serialization/AttributeList.h"
#include "serialization/SerializeParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Animal sets its type to its name, so each prototype's key is the animal's name. Its only
// serialized member is "sound".
class Animal : public Serializable {
 public:
  Animal(const char* name, const char* sound) : sound_(sound) {
    SetName(name);
    SetType(name);
  }
  Animal* Clone() const override { return new Animal(*this); }
  AttributeList GetAllMembers(const SerializationParser*) const override {
    AttributeList members;
    members.Add("sound", sound_);
    return members;
  }
  void SetAllMembers(const AttributeList& members, const SerializationParser*) override {
    // Find throws when "sound" is missing, so a text without that member cannot be read into an
    // Animal.
    sound_ = members.Find("sound").GetValue();
  }
  const String& Sound() const { return sound_; }

 private:
  String sound_;
};

class AnimalFactory : public Factory {
 public:
  AnimalFactory() : Factory("AnimalFactory") {}
  using Factory::Create;
  // Counts calls to Populate, to show that population happens only on first use and only once.
  int populated = 0;

 private:
  void Populate() override {
    ++populated;
    AddPrototype(Animal("Dog", "woof"));
    AddPrototype(Animal("Cat", "meow"));
    AddPrototype(Animal("Dog", "second dog"));  // the first of a name is kept
  }
};

class DefaultingFactory : public AnimalFactory {
 protected:
  // The fallback is a member of the factory. Get hands it out for any key that has no prototype.
  Serializable* DefaultPrototype() override { return &fallback_; }

 private:
  Animal fallback_{"Fallback", "..."};
};

TEST(FactoryTest, PopulatesOnFirstUseAndFindsByKey) {
  AnimalFactory factory;
  // Constructing the factory does not populate it.
  EXPECT_EQ(factory.populated, 0);
  EXPECT_EQ(static_cast<Animal*>(factory.Get("Dog"))->Sound(), "woof");
  EXPECT_EQ(factory.Get("Cat")->GetName(), "Cat");
  EXPECT_EQ(factory.populated, 1);
  // Two prototypes remain because the second "Dog" is not stored.
  EXPECT_EQ(factory.GetPrototypes().Count(), 2);
  std::unique_ptr<Serializable> made = factory.Create("Cat");
  // Create makes a new object, distinct from the prototype that Get returns.
  EXPECT_NE(made.get(), factory.Get("Cat"));
}

TEST(FactoryTest, UnknownKeyNamesTheFactory) {
  AnimalFactory factory;
  try {
    factory.Get("Cow");
    ADD_FAILURE() << "nothing thrown";
  } catch (const ItemNotFoundException& failure) {
    // The message ends with a blank. The cause records why no fallback was used.
    EXPECT_EQ(failure.GetMessage(), "Item \"Cow\" not found in factory class \"AnimalFactory\". ");
    ASSERT_NE(failure.GetCause(), nullptr);
    EXPECT_EQ(failure.GetCause()->ToString(),
              "ItemNotFoundException  -  No default prototype specified.");
  }
}

TEST(FactoryTest, UnknownKeyGivesTheDefaultPrototypeWhenThereIsOne) {
  DefaultingFactory factory;
  EXPECT_EQ(factory.Get("Cow")->GetName(), "Fallback");
}

TEST(FactoryTest, CreatesFromSerializedText) {
  Animal cat("Cat", "purr");
  cat.SetName("Tom");
  AnimalFactory factory;
  // Renaming to "Tom" keeps the type "Cat", so the factory copies the Cat prototype and overwrites
  // its name and sound from the text. The stored prototype keeps "meow".
  std::unique_ptr<Serializable> made = factory.CreateFromSerialized(cat.Serialize());
  auto* animal = dynamic_cast<Animal*>(made.get());
  ASSERT_NE(animal, nullptr);
  EXPECT_EQ(animal->GetName(), "Tom");
  EXPECT_EQ(animal->Sound(), "purr");
  EXPECT_EQ(static_cast<Animal*>(factory.Get("Cat"))->Sound(), "meow");
}

TEST(FactoryTest, CreatingFromMalformedTextFails) {
  struct Case {
    const char* label;
    String text;
    const char* failure;
  };
  SerializeParser parser;
  AttributeList noType;
  noType.Add("NAME", "Tom");
  noType.Add("Eternal", "T");
  AttributeList sections;
  // The sections are built by hand so that PROP lacks TYPE while an empty MEM is present.
  sections.Add("PROP", parser.WriteList(noType));
  sections.Add("MEM", parser.WriteList(AttributeList()));
  Animal cow("Cow", "moo");
  const Case cases[] = {
      {"no TYPE", parser.WriteAttributeList(sections),
       "ItemNotFoundException  -  \"TYPE\" not found in the properties of a serialized object."},
      {"unknown TYPE", cow.Serialize().ToString(),
       "ItemNotFoundException  -  Item \"Cow\" not found in factory class \"AnimalFactory\". "},
      {"not an object", "garbage", "ItemNotFoundException  -  SubString \"-\" not found."},
  };
  AnimalFactory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case must fail with exactly the expected text, which covers both the exception class
    // and its message.
    EXPECT_EQ(FailureOf([&] { factory.CreateFromSerialized(c.text); }), c.failure);
  }
}

}  // namespace
}  // namespace kw
