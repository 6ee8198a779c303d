#pragma once

// The unit that monitors exchange: an attribute list of texts. A new message
// holds "MsgVersion" = "1.0", "MsgType" = "Default" and empty "To", "From"
// and "Body"; monitors add the strength ("ResidualStrength", a number text or
// one of the kind markers "(INFO)", "(REACT)", "(RETEST)"), the sender's name
// ("MonitorsToTest"), the event-log text ("Description") and the keys that
// the system monitor reads and writes ("Action", "SuccessOrFailure",
// "Monitor", "OriginalStrength", "InputOutputVector").
//
//   Message report;
//   report.Set("To", "System");
//   report.Get("To");                 // "System"
//   Message back = report.Reply();    // "To" and "From" exchanged
//
// Messages travel by reference: handlers change the caller's message in
// place. One thread uses a message at a time.

#include "serialization/AttributeList.h"

namespace kw {

class Message : public AttributeList {
 public:
  static constexpr const char* kVersion = "MsgVersion";
  static constexpr const char* kType = "MsgType";
  static constexpr const char* kTo = "To";
  static constexpr const char* kFrom = "From";
  static constexpr const char* kBody = "Body";
  static constexpr const char* kMonitorsToTest = "MonitorsToTest";
  static constexpr const char* kResidualStrength = "ResidualStrength";
  static constexpr const char* kDescription = "Description";
  static constexpr const char* kAction = "Action";
  static constexpr const char* kSuccessOrFailure = "SuccessOrFailure";
  static constexpr const char* kMonitor = "Monitor";
  static constexpr const char* kOriginalStrength = "OriginalStrength";
  static constexpr const char* kInputOutputVector = "InputOutputVector";

  // The five default attributes.
  Message();
  Message(const Message& other) = default;
  Message& operator=(const Message& other) = default;
  // The attributes of attributes, nothing else.
  explicit Message(const AttributeList& attributes);
  // The defaults, then Set(name, value).
  Message(const String& name, const String& value);
  Message* Clone() const override { return new Message(*this); }

  // Adds the attribute, replacing one of the same name.
  void Set(const String& name, String value);
  // The value of name; an absent name fails with ItemNotFoundException
  // "Attribute '<name>' not found in message.".
  String Get(const String& name) const;
  // The value of name, or empty when absent.
  String GetOrEmpty(const String& name) const;
  // A copy whose "To" is recipient.
  Message Redirect(const String& recipient) const;
  // Exchanges the values of the attributes first and second; fails as Get
  // when either is absent.
  void SwapValues(const String& first, const String& second);
  // A copy with the values of "To" and "From" exchanged.
  Message Reply() const;
};

}  // namespace kw
