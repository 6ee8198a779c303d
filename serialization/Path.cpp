/*
 * Reads backslash-separated text into Attribute components, using the separators of the
 * "PathParser" prototype. Writes the components back with the plain parser. Append splits the text
 * and reads each piece. Prepend builds a new path from the text, then copies the present
 * components, name and type after it.
 */
#include "serialization/Path.h"

#include <string>

#include "foundation/Exception.h"
#include "serialization/ParserFactory.h"
#include "serialization/TextView.h"

namespace kw {

Path::Path(const String& text) { Append(text); }

void Path::AddAtEnd(const Attribute& component) {
  AfterLast();
  Add(&component, false);
}

void Path::Append(const String& text) {
  // Any non-empty text yields at least one component, even with no separator in it.
  if (!text.NotEmpty()) return;
  const SerializationParser* parser = ParserFactory::Instance().GetParser(String("PathParser"));
  const String separator = parser->GetProperty(String(ItemSeparator));
  const String nameValue = parser->GetProperty(String(NameValSeparator));
  std::string_view rest = ViewOf(text);
  const std::string_view itemSeparator = ViewOf(separator);
  // For "cn=x\y": end is 4, so the piece "cn=x" becomes cn=x; the rest "y" has no separator, so it
  // becomes ou=y and the loop stops. A trailing separator leaves an empty last piece, added as ou
  // with an empty value.
  while (true) {
    const size_t end = rest.find(itemSeparator);
    const String piece = TextOf(rest.substr(0, end));
    // ReadAttribute splits only at the first "=", so "a=b=c" gives name a and value "b=c".
    if (piece.Contains(nameValue)) {
      AddAtEnd(parser->ReadAttribute(piece));
    } else {
      AddAtEnd(Attribute(String("ou"), piece));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + itemSeparator.size());
  }
}

void Path::Prepend(const String& text) {
  Path result(text);
  // The new path holds text's components first, so the present ones follow them in their order.
  for (int i = 0; i < Count(); ++i) result.AddAtEnd(GetComponent(i));
  // A Path built from text has no name or type, so these are copied over before it replaces this
  // one.
  result.SetName(GetName());
  result.SetType(GetType());
  *this = std::move(result);
}

const Attribute& Path::GetComponent(int index) const {
  // Throws IncompatibleTypeException if an element of the queue is not an Attribute.
  const auto* component = dynamic_cast<const Attribute*>((*this)[index]);
  if (component == nullptr) {
    throw IncompatibleTypeException(String("A component of a Path is not an Attribute."));
  }
  return *component;
}

String Path::ToString() const {
  // Writing uses the plain parser and a fixed backslash, not the PathParser properties; a
  // component with an empty value is written as its name alone.
  const SerializationParser* plain = ParserFactory::Instance().GetParser();
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) text.push_back('\\');
    text.append(ViewOf(plain->WriteAttribute(GetComponent(i))));
  }
  return TextOf(text);
}

void Path::InsertNext(const String&, const String&) {
  throw NotImplementedException(
      String("Path::InsertNext(String& subPath, String& separator) not implemented."));
}

}  // namespace kw
