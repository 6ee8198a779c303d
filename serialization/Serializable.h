#pragma once

// The base of every configurable or learnt class: an object with a name, a
// type name and a lifetime (Expirable) that can be written as text and rebuilt
// from it.
//
// A class writes its own data in GetAllMembers and reads it back in
// SetAllMembers, as an AttributeList of name/value texts; everything else
// (the "PROP" section with "TYPE", "NAME" and the lifetime, the "MEM" section
// with the members, and the nesting) is done here:
//
//   class Neuron : public Serializable {
//    public:
//     Neuron() { SetType("Neuron"); }
//     Neuron* Clone() const override { return new Neuron(*this); }
//     AttributeList GetAllMembers(const SerializationParser* parser) const override {
//       AttributeList members;
//       members.Add("Bias", Double::ToString(bias_));
//       members.Add("Weights", weights_.Serialize(parser));  // a nested Serializable
//       return members;
//     }
//     void SetAllMembers(const AttributeList& members,
//                        const SerializationParser* parser) override {
//       bias_ = Double::Parse(members.Find("Bias").GetValue());
//       weights_.Deserialize(parser, members.Find("Weights").GetValue());
//     }
//    private:
//     double bias_ = 0;
//     Vector weights_;
//   };
//
//   String text = neuron.Serialize();   // the "SERIALIZE" syntax
//   Neuron copy;
//   copy.Deserialize(text);             // name, type, lifetime and members
//
// A nested object is stored as one member whose value is that object's own
// Serialize text; a list of objects is an ObjectList member (its own
// Serialize text, read back with a prototype or a factory).
//
// Only the "SERIALIZE" parser (and parsers derived from it) can write or read
// the object layout; any other fails with IncompatibleTypeException. A null
// parser means the "SERIALIZE" parser. Serializable objects are not
// synchronised: one thread uses an object at a time.

#include <utility>

#include "foundation/Object.h"
#include "foundation/String.h"
#include "serialization/Expirable.h"
#include "serialization/SerializedObject.h"

namespace kw {

class AttributeList;
class SerializationParser;
class SerializeParser;

class Serializable : public Object, public Expirable {
 public:
  Serializable() = default;
  Serializable(const Serializable& other) = default;
  Serializable(Serializable&& other) noexcept = default;
  Serializable& operator=(const Serializable& other) = default;
  Serializable& operator=(Serializable&& other) noexcept = default;
  ~Serializable() override = default;

  Serializable* Clone() const override = 0;

  const String& GetName() const { return name_; }
  void SetName(String name) { name_ = std::move(name); }
  // The second name, kept apart from the object name; factories rebuild an
  // object from text by this key.
  const String& GetType() const { return type_; }
  void SetType(String type) { type_ = std::move(type); }

  // Serialize(parser) with the "SERIALIZE" parser of the parser factory.
  SerializedObject Serialize() const;
  // The object layout: WriteAttributeList of {"MEM" = WriteList(members),
  // "PROP" = WriteList(properties)}. The properties are written before the
  // members, and these before the lists of nested objects (WriteMembers).
  virtual SerializedObject Serialize(const SerializationParser* parser) const;
  void Deserialize(const SerializedObject& text);
  // Rebuilds this object from text: the properties (type, name, lifetime)
  // first, then SetAllMembers with the members.
  virtual void Deserialize(const SerializationParser* parser, const SerializedObject& text);
  // The second half of Deserialize: applies the properties and members that
  // Split read, so a reader that needs the type first reads a stream once.
  void DeserializeSections(const SerializationParser* parser, const AttributeList& properties,
                           const AttributeList& members);

  // The class's own data. The base has none.
  virtual AttributeList GetAllMembers(const SerializationParser* parser) const;
  // Reads back what GetAllMembers wrote. The base reads nothing.
  virtual void SetAllMembers(const AttributeList& members, const SerializationParser* parser);
  // The list into which the standard properties are put; empty unless a class
  // adds properties of its own.
  virtual AttributeList GetPropertyList() const;
  // Receives the properties read by Deserialize before they are applied.
  virtual void ReadPropertyList(const AttributeList& properties);

  // Reads an object text into its "PROP" and "MEM" sections.
  static void Split(const SerializationParser* parser, const SerializedObject& serialized,
                    AttributeList& properties, AttributeList& members);
  // The "TYPE" value of properties read by Split; fails with
  // ItemNotFoundException naming "TYPE" when it is missing.
  static const String& TypeOf(const AttributeList& properties);

 protected:
  // The "SERIALIZE" parser when parser is null; fails with
  // IncompatibleTypeException when parser cannot hold the object layout.
  static const SerializeParser* ObjectLayoutParser(const SerializationParser* parser);

 private:
  void ApplyProperties(const AttributeList& properties);

  String name_;
  String type_;
};

}  // namespace kw
