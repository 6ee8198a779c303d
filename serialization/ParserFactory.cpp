/*
 * Builds one ParserFactory on the first call to Instance, fills it with the built-in parsers and
 * sets up each parser's properties as it is stored, so callers receive ready prototypes. Register
 * and GetParser go through the Factory base (AddPrototype, Get). serializeParser_ holds the kept
 * "SERIALIZE" parser that ParserOrDefault falls back on.
 */
#include "serialization/ParserFactory.h"

#include "serialization/HTTPHeaderParser.h"
#include "serialization/PathParser.h"
#include "serialization/QueryStringParser.h"
#include "serialization/SerializeParser.h"
#include "serialization/XMLParser.h"

namespace kw {

ParserFactory& ParserFactory::Instance() {
  // The initialiser of a function-local static runs once even when threads race, so
  // EnsurePopulated also runs exactly once here.
  static ParserFactory* instance = [] {
    auto* factory = new ParserFactory();  // lives as long as the process
    factory->EnsurePopulated();
    return factory;
  }();
  return *instance;
}

void ParserFactory::Populate() {
  Keep(XMLParser());
  Keep(SerializationParser());
  Keep(HTTPHeaderParser());
  Keep(PathParser());
  Keep(QueryStringParser());
  // The cast is of the parser Keep returns, the stored copy and not the temporary, so the pointer
  // stays valid for the life of the factory.
  serializeParser_ = dynamic_cast<const SerializeParser*>(Keep(SerializeParser()));
}

void ParserFactory::Register(const SerializationParser& prototype) {
  // Populating first lets the built-in parsers claim their names before a registered one.
  EnsurePopulated();
  Keep(prototype);
}

SerializationParser* ParserFactory::Keep(const SerializationParser& prototype) {
  auto* kept = static_cast<SerializationParser*>(AddPrototype(prototype, false));
  // Properties are filled before the parser is shared, so later const use only reads them.
  kept->EnsureInitialised();
  return kept;
}

SerializationParser* ParserFactory::GetParser(const String& key) {
  return static_cast<SerializationParser*>(Get(key));
}

const SerializationParser& ParserFactory::ParserOrDefault(const SerializationParser* parser) {
  return parser != nullptr ? *parser : *Instance().serializeParser_;
}

}  // namespace kw
