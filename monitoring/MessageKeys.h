#pragma once

// The message keys as Strings made once, and reads of a message's values
// without copies: the delivery path looks up several keys per message, and a
// String made (or a value copied) per lookup costs an allocation each.
//
//   const MessageKeys& keys = MessageKeys::Get();
//   const String& body = MessageKeys::ValueOrEmpty(message, keys.body);

#include "monitoring/Message.h"

namespace kw {

struct MessageKeys {
  const String to{Message::kTo};
  const String from{Message::kFrom};
  const String body{Message::kBody};
  const String monitorsToTest{Message::kMonitorsToTest};
  const String residualStrength{Message::kResidualStrength};
  const String description{Message::kDescription};
  const String action{Message::kAction};
  const String originalStrength{Message::kOriginalStrength};
  const String inputOutputVector{Message::kInputOutputVector};

  static const MessageKeys& Get() {
    static const MessageKeys keys;
    return keys;
  }

  // The value of key in message, as Message::Get gives it (and failing as
  // it does), but as a reference into message.
  static const String& ValueOf(const Message& message, const String& key) {
    const int index = message.IndexOf(key);
    if (index < 0) message.Get(key);  // throws Get's ItemNotFoundException
    return message.AttributeList::Get(index).GetValue();
  }

  // The value of key in message, or an empty text when absent.
  static const String& ValueOrEmpty(const Message& message, const String& key) {
    static const String empty;
    const int index = message.IndexOf(key);
    return index < 0 ? empty : message.AttributeList::Get(index).GetValue();
  }
};

}  // namespace kw
