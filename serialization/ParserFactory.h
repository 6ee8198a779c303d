#pragma once

// The process-wide registry of the serialization parsers, by key:
// "" (the plain SerializationParser), "HTTPHeaderParser", "PathParser",
// "QueryStringParser", "SERIALIZE", "XMLParser", and the parsers that other
// folders register (the "Stream" parser of the streams).
//
//   SerializationParser* parser = ParserFactory::Instance().GetParser("SERIALIZE");
//
// The instance is made, filled and its parsers' properties set up on first
// use, safely from any thread; the parsers are shared prototypes, used in
// place and never changed by their users.

#include "serialization/Factory.h"
#include "serialization/SerializationParser.h"

namespace kw {

class SerializeParser;

class ParserFactory : public Factory {
 public:
  static ParserFactory& Instance();

  // The parser of key, not copied. Fails with ItemNotFoundException
  // "Item \"key\" not found in factory class \"ParserFactory\". ".
  SerializationParser* GetParser(const String& key);
  // The plain parser (key "").
  SerializationParser* GetParser() { return GetParser(String()); }
  // parser, or the "SERIALIZE" parser when parser is null.
  static const SerializationParser& ParserOrDefault(const SerializationParser* parser);

  // Adds a copy of prototype under its object name, unless a parser of that
  // name exists. For parsers built outside this folder; call it before
  // threads share the factory (for instance from a static initialiser):
  //   static const bool registered =
  //       (ParserFactory::Instance().Register(StreamParser()), true);
  void Register(const SerializationParser& prototype);

  String GetFactoryName() const override { return String("ParserFactory"); }

 private:
  ParserFactory() : Factory(String("ParserFactory")) {}
  void Populate() override;
  // Adds a copy of prototype (keeping an existing one of its name) with its
  // properties set up; returns the parser kept.
  SerializationParser* Keep(const SerializationParser& prototype);

  const SerializeParser* serializeParser_ = nullptr;
};

}  // namespace kw
