#pragma once

// The "Stream" parser: the "SERIALIZE" syntax bound to two streams. Lists
// are written to the output stream instead of being returned, and read from
// the input stream instead of from the text given. An object serialized
// through it puts its properties on the stream, then its members, then the
// values of its nested objects in the same order, and is read back in that
// order. The text that Serialize returns holds the object's layout without
// the values; keep it to read the object back:
//
//   auto parser = std::make_unique<StreamParser>();
//   parser->SetStreams(input, output);
//   const SerializedObject text = neuron.Serialize(parser.get());  // values to output
//   copy.Deserialize(parser.get(), text);                          // values from input
//
// The parser in the factory has no streams; set them on a copy. Copies share
// the streams. One thread at a time.

#include <memory>
#include <string>
#include <vector>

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
  // Writes the member list, then what the nested objects wrote meanwhile.
  String WriteMembers(const std::function<AttributeList()>& gather) const override;

 private:
  std::shared_ptr<InputStream> input_;
  std::shared_ptr<OutputStream> output_;
  // Lists held back while owners gather their members, innermost last;
  // shared by copies as the streams are.
  std::shared_ptr<std::vector<std::string>> held_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace kw
