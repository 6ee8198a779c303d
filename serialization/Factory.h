#pragma once

// A factory makes objects from names: it holds one prototype per key (the
// prototype's object name) and makes new objects by cloning it. It can also
// rebuild an object from its serialized text, taking the key from the
// text's "TYPE" property.
//
//   class OrganismFactory : public Factory {
//    public:
//     String GetFactoryName() const override { return "OrganismFactory"; }
//    private:
//     void Populate() override {
//       AddPrototype(Organism());           // object name "Organism"
//       AddPrototype(LearningOrganism());
//     }
//   };
//
//   std::unique_ptr<Serializable> o = factory.CreateFromSerialized(text);
//
// The prototypes are added by Populate on first use (once, also when threads
// race for it). Prototypes are handed out in place and shared; callers do
// not change them.

#include <memory>
#include <mutex>

#include "foundation/String.h"
#include "serialization/KeyedObjectList.h"

namespace kw {

class Factory {
 public:
  explicit Factory(String name = String()) : name_(std::move(name)) {}
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;
  virtual ~Factory() = default;

  const String& GetName() const { return name_; }
  void SetName(String name) { name_ = std::move(name); }

  // The prototype of key, or DefaultPrototype() for an unknown key; not
  // owned by the caller. Fails with ItemNotFoundException "Item \"key\" not
  // found in factory class \"name\". " (with the trailing blank) when there
  // is neither.
  Serializable* Get(const String& key);
  // A new object rebuilt from text: Create(the "TYPE" property of text),
  // then Deserialize(text). Fails as Get and as Deserialize. With a parser
  // (null: "SERIALIZE"), the sections are read through it once, so a parser
  // bound to a stream takes each value off the stream once.
  std::unique_ptr<Serializable> CreateFromSerialized(const SerializedObject& text);
  std::unique_ptr<Serializable> CreateFromSerialized(const SerializedObject& text,
                                                     const SerializationParser* parser);
  // The prototypes, sorted by key.
  const KeyedObjectList& GetPrototypes();
  // The factory's own name, used in messages.
  virtual String GetFactoryName() const { return name_; }

 protected:
  // A new object, the Clone of Get(key).
  std::unique_ptr<Serializable> Create(const String& key);
  // The prototype for unknown keys. The base has none and fails with
  // ItemNotFoundException "No default prototype specified.".
  virtual Serializable* DefaultPrototype();
  // Adds a copy of prototype under its object name; with replace false an
  // existing prototype of that name is kept. Returns the prototype kept.
  Serializable* AddPrototype(const Serializable& prototype, bool replace = false);
  // Makes sure Populate has run.
  void EnsurePopulated();

 private:
  // Adds the prototypes (with AddPrototype).
  virtual void Populate() = 0;

  String name_;
  KeyedObjectList prototypes_;
  std::once_flag populated_;
};

}  // namespace kw
