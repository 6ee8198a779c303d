/*
 * Tests StreamParser, a SerializationParser that writes each attribute list as one length-prefixed
 * value onto an OutputStream and reads values back one at a time from an InputStream. Sample and
 * Holder are minimal Serializable types. Bound wires both streams to one shared MemorySource
 * record, so tests see every put and can feed the input. Serialize sends an object's properties
 * and its members as separate values and returns text holding only empty sections. Deserialize
 * must then find the values on the input in that same order, with an object's own members ahead of
 * those of objects nested in it.
 */
#include "net/StreamParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "host/File.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Serializes one member, "Bias", which is taken and restored as text.
class Sample : public Serializable {
 public:
  Sample() { SetType(String("Sample")); }
  Sample* Clone() const override { return new Sample(*this); }
  AttributeList GetAllMembers(const SerializationParser*) const override {
    AttributeList members;
    members.Add(String("Bias"), bias_);
    return members;
  }
  void SetAllMembers(const AttributeList& members, const SerializationParser*) override {
    // Receives the list read from the stream and picks the member out by name.
    bias_ = members.Find(String("Bias")).GetValue();
  }
  String bias_;
};

// A parser over an input stream reading record->input and an output stream
// putting into record->puts.
std::unique_ptr<StreamParser> Bound(const std::shared_ptr<MemorySource::Record>& record) {
  // Both data sources share the one record, so a test can read what was written and set what will
  // be read.
  auto parser = std::make_unique<StreamParser>();
  auto input = std::make_shared<InputStream>();
  input->SetDataSource(MemorySource(record));
  auto output = std::make_shared<OutputStream>();
  output->SetDataSource(MemorySource(record));
  parser->SetStreams(input, output);
  return parser;
}

TEST(StreamParserTest, IsRegisteredInTheParserFactory) {
  // The factory hands out this parser under the name "Stream", with "-" as its name/value
  // separator.
  SerializationParser* parser = ParserFactory::Instance().GetParser(String("Stream"));
  ASSERT_NE(dynamic_cast<StreamParser*>(parser), nullptr);
  EXPECT_EQ(parser->GetProperty(String("NameValSeparator")), "-");
}

TEST(StreamParserTest, WritesListsToTheOutputStream) {
  auto record = std::make_shared<MemorySource::Record>();
  const auto parser = Bound(record);
  AttributeList list;
  list.Add(String("Bias"), String("0.5"));
  // WriteList returns empty text, and the whole list goes out as one put. In "14-11-4-Bias3-0.5"
  // each number is a length followed by "-" and that many characters: 14 covers "11-4-Bias3-0.5",
  // 11 covers "4-Bias3-0.5", and "4-Bias" and "3-0.5" are the name and the value.
  EXPECT_EQ(StdText(parser->WriteList(list)), "");
  ASSERT_EQ(record->puts.size(), 1u);
  EXPECT_EQ(record->puts[0], "14-11-4-Bias3-0.5");
}

TEST(StreamParserTest, ReadsOneValueAtATimeFromTheInputStream) {
  auto record = std::make_shared<MemorySource::Record>();
  // Each ReadList takes exactly one outer value by its length prefix: the first takes the 14
  // characters after "14-", the second takes the next value, and "rest" stays unread; the string
  // argument does not change what is read here.
  record->input = "14-11-4-Bias3-0.514-11-4-Bias3-0.7rest";
  const auto parser = Bound(record);
  EXPECT_EQ(parser->ReadList(String("ignored")).Find(String("Bias")).GetValue(), "0.5");
  EXPECT_EQ(parser->ReadList(String()).Find(String("Bias")).GetValue(), "0.7");
}

TEST(StreamParserTest, ObjectsRoundTripThroughAFile) {
  kw::test::TemporaryDirectory directory;
  const String path = directory.PathOf("object");
  StreamParser parser;
  auto input = std::make_shared<InputStream>();
  input->SetDataSource(File(path));
  auto output = std::make_shared<OutputStream>();
  output->SetDataSource(File(path));
  parser.SetStreams(input, output);

  Sample sample;
  sample.SetName(String("n"));
  sample.bias_ = String("0.25");
  // The values go to the file, and the returned text is what Deserialize needs later along with
  // the stream.
  const SerializedObject text = sample.Serialize(&parser);
  EXPECT_NE(directory.Read("object").find("4-Bias4-0.25"), std::string::npos);

  Sample copy;
  copy.Deserialize(&parser, text);
  EXPECT_EQ(copy.GetName(), "n");
  EXPECT_EQ(copy.bias_, "0.25");
}

TEST(StreamParserTest, SerializePutsThePropertiesFirstAndTheMembersSecond) {
  auto record = std::make_shared<MemorySource::Record>();
  const auto parser = Bound(record);
  Sample sample;
  sample.bias_ = String("0.25");
  // The text returned holds only the empty sections; the values went out.
  const SerializedObject text = sample.Serialize(parser.get());
  EXPECT_EQ(StdText(text.ToString()).find("0.25"), std::string::npos);
  // Two puts come out: first the properties with TYPE, then the members, as in
  // "15-12-4-Bias4-0.25", where 15 covers the 12-character list and its prefix.
  ASSERT_EQ(record->puts.size(), 2u);
  EXPECT_NE(record->puts[0].find("4-TYPE6-Sample"), std::string::npos) << record->puts[0];
  EXPECT_EQ(record->puts[0].find("Bias"), std::string::npos) << record->puts[0];
  EXPECT_EQ(record->puts[1], "15-12-4-Bias4-0.25");

  // Read back in the same order, each from its own value on the stream.
  record->input = record->puts[0] + record->puts[1];
  Sample copy;
  copy.Deserialize(parser.get(), text);
  EXPECT_EQ(copy.GetType(), "Sample");
  EXPECT_EQ(copy.bias_, "0.25");
}

// Holds a Sample and fails, if asked, after the Sample has been written.
class Holder : public Serializable {
 public:
  Holder() { SetType(String("Holder")); }
  Holder* Clone() const override { return new Holder(*this); }
  // Serializes the inner Sample first, then may throw, then adds Count; the parser still puts the
  // Holder's own members before the Sample's values.
  AttributeList GetAllMembers(const SerializationParser* parser) const override {
    AttributeList members;
    members.Add(String("Inner"), inner_.Serialize(parser).ToString());
    if (fail_) throw NotInitializedException(String("cannot gather"));
    members.Add(String("Count"), String("2"));
    return members;
  }
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override {
    count_ = members.Find(String("Count")).GetValue();
    inner_.Deserialize(parser, members.Find(String("Inner")).GetValue());
  }
  Sample inner_;
  String count_;
  bool fail_ = false;
};

TEST(StreamParserTest, AnObjectsMembersComeBeforeThoseOfTheObjectsInIt) {
  auto record = std::make_shared<MemorySource::Record>();
  const auto parser = Bound(record);
  Holder holder;
  holder.inner_.bias_ = String("0.25");
  const SerializedObject text = holder.Serialize(parser.get());
  // Three puts: the Holder's properties, the Holder's members with Count, then one put carrying
  // the Sample's type and its Bias.
  ASSERT_EQ(record->puts.size(), 3u);
  EXPECT_NE(record->puts[0].find("6-Holder"), std::string::npos) << record->puts[0];
  EXPECT_NE(record->puts[1].find("5-Count1-2"), std::string::npos) << record->puts[1];
  EXPECT_NE(record->puts[2].find("6-Sample"), std::string::npos) << record->puts[2];
  EXPECT_NE(record->puts[2].find("4-Bias4-0.25"), std::string::npos) << record->puts[2];

  record->input = record->puts[0] + record->puts[1] + record->puts[2];
  Holder copy;
  // SetAllMembers reads Count and then deserializes Inner, which takes the third value from the
  // input.
  copy.Deserialize(parser.get(), text);
  EXPECT_EQ(copy.count_, "2");
  EXPECT_EQ(copy.inner_.bias_, "0.25");
}

TEST(StreamParserTest, AFailedObjectLeavesNothingHeldBack) {
  auto record = std::make_shared<MemorySource::Record>();
  const auto parser = Bound(record);
  Holder holder;
  holder.fail_ = true;
  // The exception from GetAllMembers passes through Serialize unchanged, and FailureOf renders it
  // as type and message.
  EXPECT_EQ(FailureOf([&] { holder.Serialize(parser.get()); }),
            "NotInitializedException  -  cannot gather");
  record->puts.clear();
  AttributeList list;
  list.Add(String("Bias"), String("0.5"));
  // After the failure, a later WriteList puts only its own value, so the Sample written before the
  // throw was not held back to be sent later.
  parser->WriteList(list);
  ASSERT_EQ(record->puts.size(), 1u);
  EXPECT_EQ(record->puts[0], "14-11-4-Bias3-0.5");
}

TEST(StreamParserTest, MalformedOrCutOffValuesFail) {
  struct Case {
    const char* input;
    std::string failure;
  } cases[] = {
      {"", "ItemNotFoundException  -  String is empty."},
      {"123", "ItemNotFoundException  -  SubString \"-\" not found."},
      {"1x2-ab", "ItemNotFoundException  -  SubString \"-\" not found."},
      {"20-4-Bias", "IndexOutOfBoundsException  -  The SubString specified exceeds the length of "
                    "the original string."},
      {"99999999999-x", "IndexOutOfBoundsException  -  The SubString specified exceeds the "
                        "length of the original string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto record = std::make_shared<MemorySource::Record>();
    record->input = c.input;
    const auto parser = Bound(record);
    EXPECT_EQ(FailureOf([&] { parser->ReadList(String()); }), c.failure);
  }
}

TEST(StreamParserTest, UnboundParsersFail) {
  // Without SetStreams, writing or reading throws NotInitializedException naming the missing
  // stream.
  const StreamParser parser;
  EXPECT_EQ(FailureOf([&] { parser.WriteList(AttributeList()); }),
            "NotInitializedException  -  Output stream not initialized in StreamParser.");
  EXPECT_EQ(FailureOf([&] { parser.ReadList(String()); }),
            "NotInitializedException  -  Input stream not initialized in StreamParser.");
}

}  // namespace
}  // namespace kw
