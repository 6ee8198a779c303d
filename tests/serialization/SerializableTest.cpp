/*
 * Tests Serializable, the base class whose Serialize writes an object as two sections in the
 * SerializeParser's length-prefixed form. MEM comes from GetAllMembers. PROP holds the name, the
 * type, the lifetime properties and anything GetPropertyList adds. Deserialize splits the text
 * into those sections and passes the properties to ReadPropertyList before applying them. It then
 * applies the lifetime properties by their rules and hands the members to SetAllMembers. The tests
 * pin exact texts, every malformed-input failure, deep nesting through ObjectList members, and
 * random damage to a valid text.
 */
#include "serialization/Serializable.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NewString.h"
#include "foundation/Time.h"
#include "serialization/AttributeList.h"
#include "serialization/ObjectList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"
#include "serialization/XMLParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A class with one member "a", as every Serializable writes its data.
class Sample : public Serializable {
 public:
  // The type "t" and the single member a = "b" keep the worked text short.
  Sample() { SetType("t"); }
  Sample* Clone() const override { return new Sample(*this); }
  AttributeList GetAllMembers(const SerializationParser*) const override {
    AttributeList members;
    members.Add("a", a_);
    return members;
  }
  void SetAllMembers(const AttributeList& members, const SerializationParser*) override {
    a_ = members.Find("a").GetValue();
  }
  String a_ = "b";
};

TEST(SerializableTest, WorkedExampleOfAnEternalObject) {
  Sample sample;
  sample.SetName("n");
  // The member list "6-1-a1-b" is 8 long, so the MEM value "8-6-1-a1-b" is 10 long and the
  // attribute "3-MEM10-8-6-1-a1-b" is 18. That section takes 21 characters with its prefix, and
  // PROP takes 52 with its prefix, giving a total of 73. An eternal object writes Eternal T as its
  // only lifetime property.
  EXPECT_EQ(sample.Serialize().ToString(),
            "73-18-3-MEM10-8-6-1-a1-b49-4-PROP40-37-12-7-Eternal1-T9-4-NAME1-n9-4-TYPE1-t");
}

TEST(SerializableTest, ReadsTheWorkedExampleBack) {
  Sample sample;
  sample.a_ = "x";
  // Reading replaces the starting "x" with the "b" from the text.
  sample.Deserialize("73-18-3-MEM10-8-6-1-a1-b49-4-PROP40-37-12-7-Eternal1-T9-4-NAME1-n9-4-TYPE1-t");
  EXPECT_EQ(sample.GetName(), "n");
  EXPECT_EQ(sample.GetType(), "t");
  EXPECT_EQ(sample.a_, "b");
  EXPECT_TRUE(sample.IsEternal());
}

TEST(SerializableTest, MortalObjectKeepsItsLifetime) {
  Sample sample;
  sample.SetEternal(false);
  // Created and Expires are written only for a mortal object, as the next test's text shows.
  sample.SetCreated(Time(uint32_t{1000}));
  sample.SetExpires(Time(uint32_t{2000}));
  sample.SetExpiredUseDirective(EXPIRED_DISCARD);
  Sample back;
  back.Deserialize(sample.Serialize());
  EXPECT_FALSE(back.IsEternal());
  EXPECT_EQ(back.GetCreated().GetSeconds(), 1000);
  EXPECT_EQ(back.GetExpires().GetSeconds(), 2000);
  EXPECT_EQ(back.GetExpiredUseDirective(), EXPIRED_DISCARD);
  // Times past 2^31 seconds are written and read without a sign.
  sample.SetCreated(Time(uint32_t{3000000000u}));
  sample.SetExpires(Time(uint32_t{4294967295u}));
  back.Deserialize(sample.Serialize());
  // Both values lie above the signed 32-bit limit of 2147483647, yet they come back unchanged.
  EXPECT_EQ(back.GetCreated().GetSeconds(), 3000000000);
  EXPECT_EQ(back.GetExpires().GetSeconds(), 4294967295);
}

TEST(SerializableTest, MortalObjectTextNamesEveryLifetimeProperty) {
  Sample sample;
  sample.SetName("n");
  sample.SetEternal(false);
  sample.SetCreated(Time(uint32_t{1000}));
  sample.SetExpires(Time(uint32_t{2000}));
  sample.SetExpiredUseDirective(EXPIRED_DISCARD);
  // Sorted: "Created" < "Expired Use Directive" < "Expires" < "NAME" < "TYPE".
  EXPECT_EQ(sample.Serialize().ToString(),
            "131-18-3-MEM10-8-6-1-a1-b106-4-PROP97-94-15-7-Created4-100033-21-Expired Use "
            "Directive7-Discard15-7-Expires4-20009-4-NAME1-n9-4-TYPE1-t");
}

// Adds a property of its own and records what ReadPropertyList is given.
class WithProperty : public Sample {
 public:
  WithProperty* Clone() const override { return new WithProperty(*this); }
  // The extra entries join the standard properties. The object's own name overrides this NAME
  // entry, as the test below checks.
  AttributeList GetPropertyList() const override {
    AttributeList properties;
    properties.Add("Colour", "red");
    properties.Add("NAME", "replaced by the object name");
    return properties;
  }
  // Keeps a copy of what the hook receives and the name at that moment, to show the hook runs
  // before the name is applied.
  void ReadPropertyList(const AttributeList& properties) override {
    read = properties;
    nameWhenRead = GetName();
  }
  AttributeList read;
  String nameWhenRead;
};

TEST(SerializableTest, PropertyHooksAddAndReceiveProperties) {
  WithProperty sample;
  sample.SetName("n");
  AttributeList properties, members;
  // Split with a null parser separates a serialized object into its property list and its member
  // list.
  Serializable::Split(nullptr, sample.Serialize(), properties, members);
  EXPECT_EQ(properties.Find("Colour").GetValue(), "red");
  EXPECT_EQ(properties.Find("NAME").GetValue(), "n");
  WithProperty back;
  back.SetName("old");
  back.Deserialize(sample.Serialize());
  EXPECT_EQ(back.read, properties);
  EXPECT_EQ(back.nameWhenRead, "old");  // received before the properties are applied
  EXPECT_EQ(back.GetName(), "n");
}

TEST(SerializableTest, OtherParsersCannotHoldTheObjectLayout) {
  Sample sample;
  XMLParser xml;
  // Neither the default parser under the empty key nor an XMLParser can write the object layout,
  // so Serialize throws.
  for (SerializationParser* parser : {ParserFactory::Instance().GetParser(), static_cast<SerializationParser*>(&xml)}) {
    EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { sample.Serialize(parser); }),
              "IncompatibleTypeException  -  An incompatible type has been passed in a call to "
              "Serializable::Serialize.");
  }
}

TEST(SerializableTest, DeserializingNeedsTheObjectLayoutParser) {
  Sample sample;
  const SerializedObject text = sample.Serialize();
  XMLParser xml;
  // Reading with an XMLParser fails with the same message as Serialize.
  EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { sample.Deserialize(&xml, text); }),
            "IncompatibleTypeException  -  An incompatible type has been passed in a call to "
            "Serializable::Serialize.");
  AttributeList properties, members;
  // Only the exception class is compared here, through the first 25 characters.
  EXPECT_EQ(FailureOf<IncompatibleTypeException>(
                [&] { Serializable::Split(&xml, text, properties, members); })
                .substr(0, 25),
            "IncompatibleTypeException");
}

TEST(SerializableTest, SplitReadsBothSections) {
  AttributeList properties, members;
  Serializable::Split(
      nullptr, "73-18-3-MEM10-8-6-1-a1-b49-4-PROP40-37-12-7-Eternal1-T9-4-NAME1-n9-4-TYPE1-t",
      properties, members);
  EXPECT_EQ(properties.Count(), 3);
  EXPECT_EQ(properties.Find("TYPE").GetValue(), "t");
  EXPECT_EQ(members.Count(), 1);
  EXPECT_EQ(members.Find("a").GetValue(), "b");
}

// The object text of the given sections; a null section is left out.
String ObjectText(const AttributeList* properties, const AttributeList* members) {
  SerializeParser parser;
  AttributeList sections;
  // The order in which sections are added does not matter, since the list sorts them by name.
  if (properties != nullptr) sections.Add("PROP", parser.WriteList(*properties));
  if (members != nullptr) sections.Add("MEM", parser.WriteList(*members));
  return parser.WriteAttributeList(sections);
}

AttributeList SampleMembers() {
  AttributeList members;
  members.Add("a", "b");
  return members;
}

TEST(SerializableTest, MalformedObjectTextsFailAndNeverCrash) {
  struct Case {
    const char* label;
    String text;
    const char* failure;
  };
  AttributeList noName;
  noName.Add("TYPE", "t");
  noName.Add("Eternal", "T");
  AttributeList noType;
  noType.Add("NAME", "n");
  noType.Add("Eternal", "T");
  AttributeList noCreated;
  noCreated.Add("TYPE", "t");
  noCreated.Add("NAME", "n");
  noCreated.Add("Expires", "5");
  AttributeList noExpires;
  noExpires.Add("TYPE", "t");
  noExpires.Add("NAME", "n");
  noExpires.Add("Created", "5");
  AttributeList eternal;
  eternal.Add("TYPE", "t");
  eternal.Add("NAME", "n");
  eternal.Add("Eternal", "T");
  // The members are valid in every case, so each failure comes from the framing, the sections or
  // the properties.
  const AttributeList members = SampleMembers();
  const Case cases[] = {
      {"empty", "", "ItemNotFoundException  -  String is empty."},
      {"no length", "garbage", "ItemNotFoundException  -  SubString \"-\" not found."},
      {"cut short", "73-18-3-MEM",
       "IndexOutOfBoundsException  -  The SubString specified exceeds the length of the original "
       "string."},
      {"length not a number", "7x-18-3-MEM",
       "ParsingException  -  The length \"7x\" of a serialized value is not a decimal number."},
      {"no PROP", ObjectText(nullptr, &members),
       "ItemNotFoundException  -  \"PROP\" not found in the sections of a serialized object."},
      {"no MEM", ObjectText(&eternal, nullptr),
       "ItemNotFoundException  -  \"MEM\" not found in the sections of a serialized object."},
      {"no NAME", ObjectText(&noName, &members),
       "ItemNotFoundException  -  \"NAME\" not found in the properties of a serialized object."},
      {"no TYPE", ObjectText(&noType, &members),
       "ItemNotFoundException  -  \"TYPE\" not found in the properties of a serialized object."},
      {"mortal without Created", ObjectText(&noCreated, &members),
       "ItemNotFoundException  -  \"Created\" not found in the properties of a serialized "
       "object."},
      {"mortal without Expires", ObjectText(&noExpires, &members),
       "ItemNotFoundException  -  \"Expires\" not found in the properties of a serialized "
       "object."},
      {"PROP not a list", "25-9-3-MEM2-0-11-4-PROP3-xyz",
       "ItemNotFoundException  -  SubString \"-\" not found."},
      {"attribute with three values", "37-9-3-MEM2-0-23-4-PROP14-11-9-1-x1-y1-z",
       "IncompatibleTypeException  -  Cannot handle non-attributes in attribute list."},
  };
  // The cases run from broken framing to missing sections and properties. Framing errors are an
  // empty text, a missing dash, a text cut short and a non-numeric length. The last case holds an
  // item of three values where an attribute needs two.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Sample sample;
    // A fresh Sample is used per case, so no earlier partial read affects the next one.
    EXPECT_EQ(FailureOf([&] { sample.Deserialize(c.text); }), c.failure);
  }
}

TEST(SerializableTest, LifetimePropertiesAreAppliedByTheirRules) {
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, const char*>> lifetime;
    // The directive set before reading, so the table shows whether the text replaced it.
    EXPIRED_USE_DIRECTIVE before;
    bool eternal;
    int64_t created;
    int64_t expires;
    EXPIRED_USE_DIRECTIVE after;
  };
  // When Eternal is present, only "T" makes the object eternal. Either way the Created and Expires
  // in the text are not read, so the starting 5 and 6 stay. Without Eternal, the times come from
  // the text, and a directive word that is unknown or missing keeps the previous directive.
  const Case cases[] = {
      {"eternal ignores the times", {{"Eternal", "T"}, {"Created", "1"}, {"Expires", "2"}},
       EXPIRED_DISCARD, true, 5, 6, EXPIRED_DISCARD},
      {"Eternal other than T is mortal, times kept", {{"Eternal", "t"}, {"Created", "1"}},
       EXPIRED_CONTINUE, false, 5, 6, EXPIRED_CONTINUE},
      {"Continue", {{"Created", "1"}, {"Expires", "2"}, {"Expired Use Directive", "Continue"}},
       EXPIRED_DISCARD, false, 1, 2, EXPIRED_CONTINUE},
      {"Discard", {{"Created", "1"}, {"Expires", "2"}, {"Expired Use Directive", "Discard"}},
       EXPIRED_CONTINUE, false, 1, 2, EXPIRED_DISCARD},
      {"unknown word", {{"Created", "1"}, {"Expires", "2"}, {"Expired Use Directive", "Later"}},
       EXPIRED_DISCARD, false, 1, 2, EXPIRED_DISCARD},
      {"no directive", {{"Created", "1"}, {"Expires", "2"}}, EXPIRED_DISCARD, false, 1, 2,
       EXPIRED_DISCARD},
  };
  const AttributeList members = SampleMembers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AttributeList properties;
    properties.Add("TYPE", "t");
    properties.Add("NAME", "n");
    for (const auto& [key, value] : c.lifetime) properties.Add(key, value);
    Sample sample;
    // Every case starts from Created 5 and Expires 6, so each expected value shows whether the
    // text replaced it.
    sample.SetCreated(Time(uint32_t{5}));
    sample.SetExpires(Time(uint32_t{6}));
    sample.SetExpiredUseDirective(c.before);
    sample.Deserialize(ObjectText(&properties, &members));
    EXPECT_EQ(sample.IsEternal(), c.eternal);
    EXPECT_EQ(sample.GetCreated().GetSeconds(), c.created);
    EXPECT_EQ(sample.GetExpires().GetSeconds(), c.expires);
    EXPECT_EQ(sample.GetExpiredUseDirective(), c.after);
  }
}

TEST(SerializableTest, DirectiveKeepsItsValueForUnknownWords) {
  AttributeList properties;
  properties.Add("TYPE", "t");
  properties.Add("NAME", "n");
  properties.Add("Created", "1");
  properties.Add("Expires", "2");
  properties.Add("Expired Use Directive", "Later");
  const AttributeList members = SampleMembers();
  Sample sample;
  sample.SetExpiredUseDirective(EXPIRED_DISCARD);
  // An unknown directive word neither fails nor changes the directive, while the times from the
  // text still apply.
  sample.Deserialize(ObjectText(&properties, &members));
  EXPECT_EQ(sample.GetExpiredUseDirective(), EXPIRED_DISCARD);
  EXPECT_FALSE(sample.IsEternal());
  EXPECT_EQ(sample.GetExpires().GetSeconds(), 2);
}

// A list of lists, nested to the given depth, each level holding two
// elements with an attribute of the same text.
class Nest : public Serializable {
 public:
  // Each level adds two copies of a Nest one level shallower, so depth d holds 2^d leaves; depth 7
  // gives 128.
  explicit Nest(int depth = 0) {
    SetType("Nest");
    if (depth == 0) return;
    const Nest inner(depth - 1);
    // children_ is an owning ObjectList, so it stores clones and the local inner can go out of
    // scope.
    children_.Add(&inner);
    children_.Add(&inner);
  }
  Nest* Clone() const override { return new Nest(*this); }
  AttributeList GetAllMembers(const SerializationParser* parser) const override {
    AttributeList members;
    // This value uses the same characters as the framing, so an exact round trip shows the length
    // prefixes keep it intact.
    members.Add("text", "a-1-b");
    members.Add("children", children_.Serialize(parser));
    return members;
  }
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override {
    // Only the children are read back. The "text" member is written from the same constant every
    // time, so re-serializing still matches.
    children_.Deserialize(parser, members.Find("children").GetValue(), Nest());
  }
  // A Nest with no children counts as one leaf.
  int Leaves() const {
    if (children_.IsEmpty()) return 1;
    int leaves = 0;
    for (int i = 0; i < children_.Count(); ++i) leaves += static_cast<Nest*>(children_[i])->Leaves();
    return leaves;
  }

 private:
  ObjectList children_;
};

TEST(SerializableTest, DeeplyNestedObjectsRoundTripExactly) {
  const Nest nest(7);
  const SerializedObject text = nest.Serialize();
  Nest back;
  back.Deserialize(text);
  EXPECT_EQ(back.Leaves(), 128);
  // The object read back serializes to exactly the same text.
  EXPECT_EQ(back.Serialize(), text);
}

// Every damaged copy of a valid text either reads or fails with an exception
// of the family; the sanitizers catch any read outside the text.
TEST(SerializableTest, DamagedTextsReadOrFailCleanly) {
  const std::string valid = StdText(Nest(2).Serialize().ToString());
  // A linear congruential generator with a fixed seed, so every run applies the same 2000 damages.
  unsigned state = 7;
  auto next = [&state](unsigned bound) {
    state = state * 1103515245u + 12345u;
    // Shifting out the low 8 bits uses the higher bits, which vary more in this kind of generator.
    return (state >> 8) % bound;
  };
  // Digits, the dash and a letter are the characters that most change how the lengths read.
  const char kBytes[] = "0123456789-x";
  int failures = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = valid;
    // Each round applies one of three damages: overwriting one byte, cutting the text at a random
    // point, or erasing 1 to 4 bytes.
    switch (next(3)) {
      case 0: damaged[next(damaged.size())] = kBytes[next(sizeof kBytes - 1)]; break;
      // next returns less than its bound, so the cut text is always shorter than the valid one.
      case 1: damaged.resize(next(damaged.size())); break;
      default: damaged.erase(next(damaged.size()), 1 + next(4)); break;
    }
    Nest nest;
    try {
      nest.Deserialize(SerializedObject(std::string_view(damaged)));
    } catch (const Exception&) {
      ++failures;
    }
  }
  // At least one damaged text must fail to read.
  EXPECT_GT(failures, 0);
}

TEST(SerializableTest, TextTypesConvertIntoTheParsers) {
  SerializeParser parser;
  const NewString text("4-Bias3-0.5");
  // ReadAttribute accepts a NewString as its text argument.
  EXPECT_EQ(parser.ReadAttribute(text), Attribute("Bias", "0.5"));
}

}  // namespace
}  // namespace kw
