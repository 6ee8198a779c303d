#include "monitoring/Message.h"

#include <typeinfo>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {

namespace {

// The five defaults, in place once: a new message is a copy of them, which
// takes neither a search nor a growth of the list per attribute.
const AttributeList& Defaults() {
  static const AttributeList defaults = [] {
    AttributeList list;
    list.Add(String(Message::kVersion), String("1.0"), true);
    list.Add(String(Message::kType), String("Default"), true);
    list.Add(String(Message::kTo), String(), true);
    list.Add(String(Message::kFrom), String(), true);
    list.Add(String(Message::kBody), String(), true);
    return list;
  }();
  return defaults;
}

}  // namespace

Message::Message() : AttributeList(Defaults()) {}

Message::Message(const AttributeList& attributes) : AttributeList(attributes) {}

Message::Message(const String& name, const String& value) : Message() { Set(name, value); }

void Message::Set(const String& name, String value) {
  if (!OwnsSlots()) {
    Add(name, std::move(value), true);
    return;
  }
  bool found = false;
  const int index = LowerBound(name, found);
  if (!found) {
    // The place the search found takes the new attribute: no second search.
    InsertFound(index, new Attribute(name, std::move(value)));
    return;
  }
  // A plain attribute already present takes the value in place, which is
  // what a replacement comes to, without a new object per change.
  Serializable* present = (*this)[index];
  if (typeid(*present) != typeid(Attribute)) {
    Add(name, std::move(value), true);
    return;
  }
  static_cast<Attribute*>(present)->SetValue(std::move(value));
  SetPosition(index);
}

String Message::Get(const String& name) const {
  const int index = IndexOf(name);
  if (index < 0) {
    TextBuilder text;
    text.Add("Attribute '").Add(name).Add("' not found in message.");
    throw ItemNotFoundException(text.ToString());
  }
  return AttributeList::Get(index).GetValue();
}

String Message::GetOrEmpty(const String& name) const {
  const int index = IndexOf(name);
  return index < 0 ? String() : AttributeList::Get(index).GetValue();
}

Message Message::Redirect(const String& recipient) const {
  Message copy(*this);
  copy.Set(String(kTo), recipient);
  return copy;
}

void Message::SwapValues(const String& first, const String& second) {
  String firstValue = Get(first);
  String secondValue = Get(second);
  Set(first, secondValue);
  Set(second, firstValue);
}

Message Message::Reply() const {
  Message copy(*this);
  copy.SwapValues(String(kTo), String(kFrom));
  return copy;
}

}  // namespace kw
