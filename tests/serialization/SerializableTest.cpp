#include "serialization/Serializable.h"

#include <gtest/gtest.h>

#include "foundation/Time.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"
#include "serialization/XMLParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

// A class with one member "a", as every Serializable writes its data.
class Sample : public Serializable {
 public:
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
  EXPECT_EQ(sample.Serialize().ToString(),
            "73-18-3-MEM10-8-6-1-a1-b49-4-PROP40-37-12-7-Eternal1-T9-4-NAME1-n9-4-TYPE1-t");
}

TEST(SerializableTest, ReadsTheWorkedExampleBack) {
  Sample sample;
  sample.a_ = "x";
  sample.Deserialize("73-18-3-MEM10-8-6-1-a1-b49-4-PROP40-37-12-7-Eternal1-T9-4-NAME1-n9-4-TYPE1-t");
  EXPECT_EQ(sample.GetName(), "n");
  EXPECT_EQ(sample.GetType(), "t");
  EXPECT_EQ(sample.a_, "b");
  EXPECT_TRUE(sample.IsEternal());
}

TEST(SerializableTest, MortalObjectKeepsItsLifetime) {
  Sample sample;
  sample.SetEternal(false);
  sample.SetCreated(Time(uint32_t{1000}));
  sample.SetExpires(Time(uint32_t{2000}));
  sample.SetExpiredUseDirective(EXPIRED_DISCARD);
  Sample back;
  back.Deserialize(sample.Serialize());
  EXPECT_FALSE(back.IsEternal());
  EXPECT_EQ(back.GetCreated().GetSeconds(), 1000);
  EXPECT_EQ(back.GetExpires().GetSeconds(), 2000);
  EXPECT_EQ(back.GetExpiredUseDirective(), EXPIRED_DISCARD);
}

TEST(SerializableTest, OtherParsersCannotHoldTheObjectLayout) {
  Sample sample;
  XMLParser xml;
  for (SerializationParser* parser : {ParserFactory::Instance().GetParser(), static_cast<SerializationParser*>(&xml)}) {
    EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { sample.Serialize(parser); }),
              "IncompatibleTypeException  -  An incompatible type has been passed in a call to "
              "Serializable::Serialize.");
  }
}

}  // namespace
}  // namespace kw
