/*
 * Checks the exception hierarchy through the shared Exception base. A table of kinds drives the
 * construction tests, and separate tests cover numeric codes, the cause chain built with += and
 * SetCause, assignment, StackTrace and Print. Every expected text has the form type, two spaces, a
 * dash, two spaces, message, as ToString produces it. Causes are held by copy, so a chain must be
 * fully built before it is attached to an outer exception; later changes to the attached original
 * do not reach it.
 */
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kw {
namespace {

// Copies by Data and Length rather than as a C string, so the comparison sees exactly the length
// the String reports and gtest can print a mismatch.
std::string Text(const String& text) { return std::string(text.Data(), text.Length()); }

// One row per exception kind. The factories build it as a plain Exception value, and the two texts
// are what GetType and the default-constructed message must return; defaultMessage is null exactly
// in the rows where makeDefault is.
struct KindCase {
  const char* name;
  std::function<Exception()> makeDefault;  // null when the kind needs a message
  std::function<Exception(const String&)> makeWithMessage;
  const char* typeText;
  const char* defaultMessage;
};

// Returns a factory that default-constructs Kind and converts it to Exception by value, so only
// the data held in the Exception part is tested; the type text that GetType returns must therefore
// be stored in that part.
template <typename Kind>
std::function<Exception()> Default() {
  return [] { return Kind(); };
}

// Same as Default, but for the constructor that takes a message.
template <typename Kind>
std::function<Exception(const String&)> WithMessage() {
  return [](const String& message) { return Kind(message); };
}

// Default message shared by the kinds whose rows name it.
const char* const kNoText = "No Exception text is available.";

// The type text does not always match the class name: DivisionByZeroException and
// InvalidStateException report "Exception", and MemoryException reports "Memory Exception". Rows
// with nullptr have no default factory and are skipped by the default-message test.
const KindCase kKinds[] = {
    {"DataFormatException", Default<DataFormatException>(), WithMessage<DataFormatException>(),
     "DataFormatException", ""},
    {"ParsingException", Default<ParsingException>(), WithMessage<ParsingException>(),
     "ParsingException", ""},
    {"DivisionByZeroException", Default<DivisionByZeroException>(),
     WithMessage<DivisionByZeroException>(), "Exception", "DivisionByZeroException"},
    {"EncodingException", Default<EncodingException>(), WithMessage<EncodingException>(),
     "EncodingException", kNoText},
    {"IncompatibleTypeException", Default<IncompatibleTypeException>(),
     WithMessage<IncompatibleTypeException>(), "IncompatibleTypeException", kNoText},
    {"IndexOutOfBoundsException", Default<IndexOutOfBoundsException>(),
     WithMessage<IndexOutOfBoundsException>(), "IndexOutOfBoundsException", kNoText},
    {"InformationException", Default<InformationException>(), WithMessage<InformationException>(),
     "InformationException", kNoText},
    {"InvalidArgumentException", nullptr, WithMessage<InvalidArgumentException>(),
     "InvalidArgumentException", nullptr},
    {"InvalidStateException", nullptr, WithMessage<InvalidStateException>(), "Exception", nullptr},
    {"IOException", Default<IOException>(), WithMessage<IOException>(), "IOException", kNoText},
    {"DataAccessException", Default<DataAccessException>(), WithMessage<DataAccessException>(),
     "DataAccessException", ""},
    {"FileException", Default<FileException>(), WithMessage<FileException>(), "FileException",
     kNoText},
    {"PathNotFoundException", Default<PathNotFoundException>(),
     WithMessage<PathNotFoundException>(), "PathNotFoundException", kNoText},
    {"SocketException", Default<SocketException>(), WithMessage<SocketException>(),
     "SocketException", "An exception has occurred during a socket operation."},
    {"ItemExpiredException", nullptr, WithMessage<ItemExpiredException>(), "ItemExpiredException",
     nullptr},
    {"ItemNotFoundException", Default<ItemNotFoundException>(),
     WithMessage<ItemNotFoundException>(), "ItemNotFoundException", ""},
    {"MemoryException", Default<MemoryException>(), WithMessage<MemoryException>(),
     "Memory Exception", kNoText},
    {"NotImplementedException", Default<NotImplementedException>(),
     WithMessage<NotImplementedException>(), "NotImplementedException", kNoText},
    {"NotInitializedException", Default<NotInitializedException>(),
     WithMessage<NotInitializedException>(), "NotInitializedException", kNoText},
    {"NullPointerException", nullptr, WithMessage<NullPointerException>(), "NullPointerException",
     nullptr},
    {"SecurityException", Default<SecurityException>(), WithMessage<SecurityException>(),
     "SecurityException", kNoText},
    {"ThreadException", nullptr, WithMessage<ThreadException>(), "ThreadException", nullptr},
    {"ThreadTimeoutException", nullptr, WithMessage<ThreadTimeoutException>(),
     "ThreadTimeoutException", nullptr},
};

// Given the message "x", each kind gives a code of -1 and no cause, and ToString gives typeText
// plus "  -  x". SCOPED_TRACE names the row that fails.
TEST(ExceptionTest, EveryKindMadeFromAMessageCarriesItsTypeText) {
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const Exception made = kind.makeWithMessage(String("x"));
    EXPECT_EQ(Text(made.GetType()), kind.typeText);
    EXPECT_EQ(Text(made.GetMessage()), "x");
    EXPECT_EQ(made.GetCode(), -1);
    EXPECT_EQ(Text(made.ToString()), std::string(kind.typeText) + "  -  x");
    EXPECT_EQ(made.GetCause(), nullptr);
  }
}

TEST(ExceptionTest, EveryKindMadeWithoutAMessageCarriesItsDefault) {
  for (const KindCase& kind : kKinds) {
    // Kinds without a default factory have nothing to check here.
    if (!kind.makeDefault) continue;
    SCOPED_TRACE(kind.name);
    const Exception made = kind.makeDefault();
    // A default ItemNotFoundException has no type text either.
    const std::string type = std::string(kind.name) == "ItemNotFoundException" ? "" : kind.typeText;
    EXPECT_EQ(Text(made.GetType()), type);
    EXPECT_EQ(Text(made.GetMessage()), kind.defaultMessage);
    // Even an empty type and an empty message keep the separator, so a default
    // ItemNotFoundException prints only "  -  ".
    EXPECT_EQ(Text(made.ToString()), type + "  -  " + kind.defaultMessage);
  }
}

// Pins exact texts, including a default Exception with empty type and message, and two coded kinds
// whose message comes from the code rather than from a string.
TEST(ExceptionTest, DocumentedTexts) {
  struct Case {
    Exception exception;
    const char* text;
  };
  const Case cases[] = {
      {IndexOutOfBoundsException("x"), "IndexOutOfBoundsException  -  x"},
      {DivisionByZeroException(), "Exception  -  DivisionByZeroException"},
      {ItemNotFoundException(), "  -  "},
      {Exception(), "  -  "},
      {Exception(String("plain")), "Exception  -  plain"},
      {MemoryException(2), "Memory Exception  -  Unable to allocate further memory at this time."},
      {SecurityException(1),
       "SecurityException  -  Value specified is not in realm of operational validity."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(c.exception.ToString()), c.text);
  }
}

// Codes 0 to 2 each select a fixed message, and an Exception built from a code reports the type
// "Exception".
TEST(ExceptionTest, CodesSelectTheStandardMessages) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {
      {0, "Generic or undefined exception text."},
      {1, "Value specified is not in realm of operational validity."},
      {2, "Unable to allocate further memory at this time."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Exception made(c.code);
    EXPECT_EQ(made.GetCode(), c.code);
    EXPECT_EQ(Text(made.GetType()), "Exception");
    EXPECT_EQ(Text(made.GetMessage()), c.message);
    EXPECT_EQ(Text(made.ToString()), std::string("Exception  -  ") + c.message);
  }
}

// Once a code is set, GetMessage keeps returning that code's message, so the text passed to
// SetMessage is never seen.
TEST(ExceptionTest, ACodeOverridesTheMessageText) {
  Exception made(0);
  made.SetMessage(String("ignored"));
  EXPECT_EQ(Text(made.GetMessage()), "Generic or undefined exception text.");
}

// The copy takes the code, type and message, and it duplicates the cause rather than sharing it,
// as the pointer check confirms.
TEST(ExceptionTest, CopyKeepsCodeTypeMessageAndChain) {
  Exception original(2);
  original += IOException("cause");
  const Exception copy(original);
  EXPECT_EQ(copy.GetCode(), 2);
  EXPECT_EQ(Text(copy.ToString()), "Exception  -  Unable to allocate further memory at this time.");
  ASSERT_NE(copy.GetCause(), nullptr);
  EXPECT_NE(copy.GetCause(), original.GetCause());  // a copy, not a share
  EXPECT_EQ(Text(copy.GetCause()->ToString()), "IOException  -  cause");
}

// c is attached to b before b is attached to a; because += copies, the reverse order would leave c
// out of a's chain. StackTrace joins each link's ToString with the separator and adds none after
// the last, so an exception without a cause gives one entry.
TEST(ExceptionTest, StackTraceListsTheWholeChainInOrder) {
  IOException c("C");
  FileException b("B");
  b += c;
  Exception a(String("A"));
  a += b;
  EXPECT_EQ(Text(a.StackTrace(",")), "Exception  -  A,FileException  -  B,IOException  -  C");
  EXPECT_EQ(Text(c.StackTrace(",")), "IOException  -  C");
}

// inner is destroyed at the closing brace, yet outer's trace still shows it and its own cause, so
// the whole chain was copied into outer.
TEST(ExceptionTest, CauseIsACopyThatOutlivesTheOriginal) {
  Exception outer(String("outer"));
  {
    ThreadException inner("inner");
    inner += ParsingException("root");
    outer += inner;
  }
  EXPECT_EQ(Text(outer.StackTrace(String("|"))),
            "Exception  -  outer|ThreadException  -  inner|ParsingException  -  root");
}

// SetCause drops the previous cause, so the chain has two links, not three.
TEST(ExceptionTest, SetCauseReplacesTheOldCause) {
  Exception made(String("m"));
  made.SetCause(IOException("first"));
  made.SetCause(FileException("second"));
  EXPECT_EQ(Text(made.StackTrace(",")), "Exception  -  m,FileException  -  second");
}

// The new cause is a copy of made that still holds "old" beneath it, so the chain grows to three
// links instead of pointing back to itself.
TEST(ExceptionTest, AnExceptionCanBecomeItsOwnCause) {
  Exception made(String("m"));
  made += IOException("old");
  made += made;
  EXPECT_EQ(Text(made.StackTrace(",")), "Exception  -  m,Exception  -  m,IOException  -  old");
}

// operator+ builds a new exception with the right operand as its cause, and left keeps no cause.
TEST(ExceptionTest, PlusReturnsACopyAndLeavesTheLeftOperandAlone) {
  const SocketException left;
  const Exception joined = left + IOException("down");
  EXPECT_EQ(left.GetCause(), nullptr);
  EXPECT_EQ(Text(joined.StackTrace(",")),
            "SocketException  -  An exception has occurred during a socket operation.,"
            "IOException  -  down");
}

// The address check shows that += hands back the left operand itself, so further calls on the
// result change made.
TEST(ExceptionTest, PlusEqualsReturnsTheExceptionItself) {
  Exception made(String("m"));
  EXPECT_EQ(&(made += IOException("c")), &made);
}

// A source without a cause replaces the type and message but leaves the target's existing cause in
// place, which gives a two-link trace.
TEST(ExceptionTest, AssignmentWithoutACauseKeepsTheOldCause) {
  Exception target(String("target"));
  target += IOException("kept");
  target = FileException("new");
  EXPECT_EQ(Text(target.StackTrace(",")), "FileException  -  new,IOException  -  kept");
}

// A source with a cause replaces the target's cause with a private copy, so "old" disappears from
// the trace.
TEST(ExceptionTest, AssignmentWithACauseTakesACopyOfIt) {
  Exception target(String("target"));
  target += IOException("old");
  Exception source(String("source"));
  source += FileException("new cause");
  target = source;
  EXPECT_EQ(Text(target.StackTrace(",")), "Exception  -  source,FileException  -  new cause");
  EXPECT_NE(target.GetCause(), source.GetCause());
}

// The code 1 and the type text carry across, and the message reads the text that code 1 selects.
TEST(ExceptionTest, AssignmentTurnsACodesMessageIntoPlainTextAndKeepsTheCode) {
  Exception target(String("target"));
  target = MemoryException(1);
  EXPECT_EQ(target.GetCode(), 1);
  EXPECT_EQ(Text(target.GetType()), "Memory Exception");
  EXPECT_EQ(Text(target.GetMessage()),
            "Value specified is not in realm of operational validity.");
}

// The source is the target's own cause, so the assignment has to take what it needs from it before
// the old cause goes. The result is that cause's own two-link chain.
TEST(ExceptionTest, AssignmentFromOwnCauseIsSafe) {
  Exception target(String("target"));
  IOException cause("cause");
  cause += FileException("deeper");
  target += cause;
  target = *target.GetCause();
  EXPECT_EQ(Text(target.StackTrace(",")), "IOException  -  cause,FileException  -  deeper");
}

// Assigning through a reference to itself leaves the message and the cause as they were.
TEST(ExceptionTest, SelfAssignmentChangesNothing) {
  Exception made(String("m"));
  made += IOException("c");
  Exception& alias = made;
  made = alias;
  EXPECT_EQ(Text(made.StackTrace(",")), "Exception  -  m,IOException  -  c");
}

// SetType and SetMessage overwrite the texts that a kind set in its constructor.
TEST(ExceptionTest, SettersChangeTypeAndMessage) {
  IOException made("before");
  made.SetType(String("Custom"));
  made.SetMessage(String("after"));
  EXPECT_EQ(Text(made.ToString()), "Custom  -  after");
}

// Each throw is caught by reference to a base class, and the caught object still reports the
// thrown kind's type text: ThreadTimeoutException under ThreadException, ParsingException under
// DataFormatException, SocketException under IOException.
TEST(ExceptionTest, KindsAreCaughtThroughTheirBases) {
  try {
    throw ThreadTimeoutException("late");
  } catch (ThreadException& caught) {
    EXPECT_EQ(Text(caught.GetType()), "ThreadTimeoutException");
  }
  try {
    throw ParsingException("bad");
  } catch (DataFormatException& caught) {
    EXPECT_EQ(Text(caught.GetMessage()), "bad");
  }
  try {
    throw SocketException();
  } catch (IOException& caught) {
    EXPECT_EQ(Text(caught.GetType()), "SocketException");
  }
  try {
    throw DataAccessException("d");
  } catch (Exception& caught) {
    EXPECT_EQ(Text(caught.ToString()), "DataAccessException  -  d");
  }
}

// Print writes StackTrace with a newline separator to standard error, with no newline after the
// last link.
TEST(ExceptionTest, PrintWritesTheLineSeparatedTraceToStandardError) {
  Exception outer(String("outer"));
  outer += IOException("inner");
  testing::internal::CaptureStderr();
  outer.Print();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception  -  outer\nIOException  -  inner");
}

// Each pass makes a new link whose cause is a copy of the whole chain so far and then assigns it
// back, which leaves 200 nested links; copying and destroying that depth must complete.
TEST(ExceptionTest, LongChainsAreCopiedAndDestroyedWhole) {
  Exception chain(String("0"));
  for (int i = 1; i < 200; ++i) {
    Exception link(String(std::to_string(i).c_str()));
    link += chain;
    chain = link;
  }
  const Exception copy(chain);
  const String trace = copy.StackTrace(",");
  // The first 28 characters are "Exception  -  199," followed by "Exception ", and the last 16 are
  // ",Exception  -  0", so the trace runs from the newest link down to the first.
  EXPECT_EQ(Text(trace).substr(0, 28), "Exception  -  199,Exception ");
  EXPECT_EQ(Text(trace).substr(trace.Length() - 16), ",Exception  -  0");
}

}  // namespace
}  // namespace kw
