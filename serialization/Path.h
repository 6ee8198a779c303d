#pragma once

// A path of Attribute components in the order they were added, read from
// and written as backslash-separated text. A piece "name=value" is read as
// that attribute, any other piece p as the component ou=p:
//
//   Path path("cn=x\\y");          // components cn=x, ou=y
//   path.ToString();               // "cn=x\\ou=y"
//   path.Append("a");              // ... ou=a at the end
//   path.Prepend("b");             // ou=b in front
//
// A component with an empty value is written as its name alone.

#include "serialization/Attribute.h"
#include "serialization/ObjectQueue.h"

namespace kw {

class Path : public ObjectQueue {
 public:
  Path() = default;
  // The components of text; an empty text gives an empty path.
  explicit Path(const String& text);
  Path* Clone() const override { return new Path(*this); }

  // The components, from first to last, each "name=value", joined by "\".
  String ToString() const;
  // The component at index (0 is the first); fails with
  // IndexOutOfBoundsException outside the path.
  const Attribute& GetComponent(int index) const;
  // Adds the components of text after the present ones.
  void Append(const String& text);
  // Puts the components of text in front of the present ones.
  void Prepend(const String& text);
  // Fails with NotImplementedException.
  void InsertNext(const String& subPath, const String& separator);

 private:
  void AddAtEnd(const Attribute& component);
};

}  // namespace kw
