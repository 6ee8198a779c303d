/*
 * Exercises the message type as an attribute list. A default message holds five attributes, a
 * name/value pair is added to or replaces one of those defaults, and a list given to the
 * constructor is taken alone. Lookup, in-place replacement, redirect, reply and value swapping are
 * checked, including what each does when a name is absent.
 */
#include "monitoring/Message.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/Exception.h"
#include "tests/monitoring/MonitorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

using Attributes = std::map<std::string, std::string>;

// The five attributes of a default message; the constructor cases compare against copies of this
// map with one entry added or changed.
const Attributes kDefaults = {
    {"MsgVersion", "1.0"}, {"MsgType", "Default"}, {"To", ""}, {"From", ""}, {"Body", ""}};

TEST(MessageTest, ConstructorsStartFromTheFiveDefaultsOrTheGivenList) {
  EXPECT_EQ(Texts(Message()), kDefaults);

  Attributes withKind = kDefaults;
  // ResidualStrength is not a default, so it becomes a sixth entry; "To" below is a default, so
  // its empty value is replaced instead.
  withKind["ResidualStrength"] = "(INFO)";
  EXPECT_EQ(Texts(Message(String("ResidualStrength"), String("(INFO)"))), withKind);
  Attributes replaced = kDefaults;
  replaced["To"] = "System";
  EXPECT_EQ(Texts(Message(String("To"), String("System"))), replaced);

  AttributeList only;
  only.Add(String("Body"), String("x"));
  // A list passed in replaces the defaults entirely, so only Body is present.
  EXPECT_EQ(Texts(Message(only)), (Attributes{{"Body", "x"}}));
  const Message original(String("From"), String("a"));
  EXPECT_EQ(Texts(Message(original)), Texts(original));
}

TEST(MessageTest, SetReplacesAndGetFailsForAnAbsentName) {
  Message message;
  message.Set(String("Body"), String("first"));
  message.Set(String("Body"), String("second"));
  EXPECT_EQ(StdText(message.Get(String("Body"))), "second");
  // Still five attributes: the second Set replaced Body's value rather than adding a second Body.
  EXPECT_EQ(message.Count(), 5);
  try {
    message.Get(String("Description"));
    FAIL() << "no failure";
  } catch (const ItemNotFoundException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()), "Attribute 'Description' not found in message.");
  }
  EXPECT_EQ(StdText(message.GetOrEmpty(String("Description"))), "");
}

TEST(MessageTest, RedirectReplyAndSwapValues) {
  Message message;
  message.Set(String("To"), String("Aggregation"));
  message.Set(String("From"), String("Running Processes"));
  message.Set(String("ResidualStrength"), String("0.5"));
  message.Set(String("OriginalStrength"), String("(RETEST)"));

  // Redirect returns a new message, so the next assertion checks that the source keeps its
  // recipient.
  const Message redirected = message.Redirect(String("System"));
  EXPECT_EQ(StdText(redirected.Get(String("To"))), "System");
  EXPECT_EQ(StdText(message.Get(String("To"))), "Aggregation");  // the original stays

  const Message reply = message.Reply();
  EXPECT_EQ(StdText(reply.Get(String("To"))), "Running Processes");
  EXPECT_EQ(StdText(reply.Get(String("From"))), "Aggregation");

  message.SwapValues(String("OriginalStrength"), String("ResidualStrength"));
  EXPECT_EQ(StdText(message.Get(String("ResidualStrength"))), "(RETEST)");
  EXPECT_EQ(StdText(message.Get(String("OriginalStrength"))), "0.5");
  // Body exists but Monitor does not; the failed swap must leave Body untouched, as the next line
  // checks.
  EXPECT_THROW(message.SwapValues(String("Body"), String("Monitor")), ItemNotFoundException);
  EXPECT_EQ(StdText(message.Get(String("Body"))), "");
}

}  // namespace
}  // namespace kw
