#pragma once

// The library's exception family. Thrown by value, caught by reference.
// An exception carries a kind name (type), a message, an optional standard
// message code and an owned chain of causes; the chain is the family's
// stack trace:
//
//   try { ... } catch (Exception& e) {
//     IOException failure("An error has occurred during a call to X::Y().");
//     failure += e;
//     throw failure;
//   }

#include "foundation/String.h"

namespace kw {

class Exception {
 public:
  Exception();
  explicit Exception(const String& message);
  explicit Exception(int code);
  Exception(const Exception& other);
  virtual ~Exception();

  // Attaches a copy of cause (with its whole chain) as this exception's cause.
  virtual Exception& operator+=(const Exception& cause);
  // A copy of this exception carrying cause.
  virtual Exception operator+(const Exception& cause) const;

  // Takes other's text (a code's standard message becomes plain text), type
  // and code; takes a copy of other's cause only when other has one.
  Exception& operator=(const Exception& other);

  String GetType() const { return type_; }
  void SetType(const String& type) { type_ = type; }
  // The message, or the standard message of the code when one is set.
  String GetMessage() const;
  void SetMessage(const String& message) { message_ = message; }
  int GetCode() const { return code_; }
  // Null when there is no cause.
  const Exception* GetCause() const { return cause_; }
  void SetCause(const Exception& cause);

  // type + "  -  " + message.
  String ToString() const;
  // ToString() of this exception and of every cause, joined by separator.
  String StackTrace(const String& separator) const;
  // Writes StackTrace("\n") to standard error and flushes it.
  void Print() const;

 protected:
  String type_;
  String message_;
  int code_ = -1;
  Exception* cause_ = nullptr;
};


class DataFormatException : public Exception {
 public:
  DataFormatException() : Exception(String()) { SetType("DataFormatException"); }
  explicit DataFormatException(const String& message) : Exception(message) {
    SetType("DataFormatException");
  }
};

class ParsingException : public DataFormatException {
 public:
  ParsingException() { SetType("ParsingException"); }
  explicit ParsingException(const String& message) : DataFormatException(message) {
    SetType("ParsingException");
  }
};

// Keeps the root's type text "Exception".
class DivisionByZeroException : public Exception {
 public:
  DivisionByZeroException() : Exception(String("DivisionByZeroException")) {}
  explicit DivisionByZeroException(const String& message) : Exception(message) {}
};

// Kinds whose default construction carries "No Exception text is available.".
#define KW_DEFAULT_TEXT_KIND(Kind, Base, TypeText)                        \
  class Kind : public Base {                                              \
   public:                                                                \
    Kind() : Base(String("No Exception text is available.")) {           \
      SetType(TypeText);                                                  \
    }                                                                     \
    explicit Kind(const String& message) : Base(message) {                \
      SetType(TypeText);                                                  \
    }                                                                     \
  };

// Kinds that are always made with a message.
#define KW_MESSAGE_KIND(Kind, Base, TypeText)                             \
  class Kind : public Base {                                              \
   public:                                                                \
    explicit Kind(const String& message) : Base(message) {                \
      SetType(TypeText);                                                  \
    }                                                                     \
  };

KW_DEFAULT_TEXT_KIND(EncodingException, Exception, "EncodingException")
KW_DEFAULT_TEXT_KIND(IncompatibleTypeException, Exception, "IncompatibleTypeException")
KW_DEFAULT_TEXT_KIND(IndexOutOfBoundsException, Exception, "IndexOutOfBoundsException")
KW_DEFAULT_TEXT_KIND(InformationException, Exception, "InformationException")
KW_MESSAGE_KIND(InvalidArgumentException, Exception, "InvalidArgumentException")

// Keeps the root's type text "Exception".
class InvalidStateException : public Exception {
 public:
  explicit InvalidStateException(const String& message) : Exception(message) {}
};

KW_DEFAULT_TEXT_KIND(IOException, Exception, "IOException")

class DataAccessException : public IOException {
 public:
  DataAccessException() : IOException(String()) { SetType("DataAccessException"); }
  explicit DataAccessException(const String& message) : IOException(message) {
    SetType("DataAccessException");
  }
};

KW_DEFAULT_TEXT_KIND(FileException, IOException, "FileException")
KW_DEFAULT_TEXT_KIND(PathNotFoundException, IOException, "PathNotFoundException")

class SocketException : public IOException {
 public:
  SocketException()
      : IOException(String("An exception has occurred during a socket operation.")) {
    SetType("SocketException");
  }
  explicit SocketException(const String& message) : IOException(message) {
    SetType("SocketException");
  }
};

KW_MESSAGE_KIND(ItemExpiredException, Exception, "ItemExpiredException")

// Default construction gives an empty type and message.
class ItemNotFoundException : public Exception {
 public:
  ItemNotFoundException() = default;
  explicit ItemNotFoundException(const String& message) : Exception(message) {
    SetType("ItemNotFoundException");
  }
};

class MemoryException : public Exception {
 public:
  MemoryException() : Exception(String("No Exception text is available.")) {
    SetType("Memory Exception");
  }
  explicit MemoryException(const String& message) : Exception(message) {
    SetType("Memory Exception");
  }
  explicit MemoryException(int code) : Exception(code) { SetType("Memory Exception"); }
};

KW_DEFAULT_TEXT_KIND(NotImplementedException, Exception, "NotImplementedException")
KW_DEFAULT_TEXT_KIND(NotInitializedException, Exception, "NotInitializedException")
KW_MESSAGE_KIND(NullPointerException, Exception, "NullPointerException")

class SecurityException : public Exception {
 public:
  SecurityException() : Exception(String("No Exception text is available.")) {
    SetType("SecurityException");
  }
  explicit SecurityException(const String& message) : Exception(message) {
    SetType("SecurityException");
  }
  explicit SecurityException(int code) : Exception(code) { SetType("SecurityException"); }
};

KW_MESSAGE_KIND(ThreadException, Exception, "ThreadException")
KW_MESSAGE_KIND(ThreadTimeoutException, ThreadException, "ThreadTimeoutException")

#undef KW_DEFAULT_TEXT_KIND
#undef KW_MESSAGE_KIND

// Whether failure or one of its causes is a ThreadTimeoutException: a lock
// wait that ran out, however many wrappers were put around it on the way.
bool HoldsThreadTimeout(const Exception& failure);

}  // namespace kw
