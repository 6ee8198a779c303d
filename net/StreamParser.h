#pragma once

// The "Stream" parser: the "SERIALIZE" syntax bound to two streams. Lists
// are written to the output stream instead of being returned, and read from
// the input stream instead of from the text given, so an object serialized
// through it puts two values on the stream (its properties, then its
// members) and is read back in the same order:
//
//   auto parser = ParserFactory::Instance().GetParser("Stream")->Clone();
//   static_cast<StreamParser*>(parser)->SetStreams(input, output);
//   neuron.Serialize(parser);            // the text goes to output
//   copy.Deserialize(parser, String());  // read from input
//
// The parser in the factory has no streams; set them on a copy. Copies share
// the streams. One thread at a time.

#include <memory>

#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "serialization/SerializeParser.h"

namespace kw {

class StreamParser : public SerializeParser {
 public:
  StreamParser() : SerializeParser("Stream") {}
  StreamParser* Clone() const override { return new StreamParser(*this); }

  // Binds the streams, taking them over (either may be null); copies of
  // this parser share them.
  void SetStreams(InputStream* input, OutputStream* output);
  void SetStreams(std::shared_ptr<InputStream> input, std::shared_ptr<OutputStream> output);

  // Writes the "SERIALIZE" text of attributes to the output stream and
  // returns an empty text. Without an output stream: NotInitializedException.
  String WriteList(const AttributeList& attributes) const override;
  // Ignores text and reads one value from the input stream: its decimal
  // length, "-", and that many bytes, read as an attribute list. Malformed
  // or cut-off values fail as the "SERIALIZE" parser fails on such text.
  // Without an input stream: NotInitializedException.
  AttributeList ReadList(const String& text) const override;

 private:
  std::shared_ptr<InputStream> input_;
  std::shared_ptr<OutputStream> output_;
};

}  // namespace kw
