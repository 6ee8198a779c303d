// Writes the starting inputs of the fuzz targets, made by the library's own
// writers, into <directory>/<target>/ (one file each):
//
//   fuzz_seeds build-fuzz/seeds

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "host/ActivityLog.h"
#include "learning/LayerSizes.h"
#include "learning/LearningOrganism.h"
#include "learning/NeuralNetwork.h"
#include "learning/Neuron.h"
#include "net/Base64Encoder.h"
#include "net/HexEncoder.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "net/StreamParser.h"
#include "net/URLEncoder.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"

namespace {

using kw::fuzz::MemorySource;
using kw::fuzz::ViewOf;

// The directory named on the command line; main sets it before any Write, and every seed lands
// under it.
std::filesystem::path root;

// The first byte of most targets picks what to read; kNoChoice writes none.
constexpr int kNoChoice = -1;

// Creates <root>/<target>/ as needed and opens the file with std::ofstream, which truncates an
// existing seed of that name. The choice byte, unless kNoChoice, is written first, as the byte
// each target reads from data[0].
void Write(const char* target, const std::string& name, int choice, std::string_view bytes) {
  const std::filesystem::path folder = root / target;
  std::filesystem::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary);
  if (choice != kNoChoice) file.put(static_cast<char>(choice));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Holds a name with a blank and a value with '=', '&', ';' and ':', characters each parser's
// writer must encode for the text to read back.
kw::AttributeList SampleList() {
  kw::AttributeList list;
  list.Add(kw::String("Host"), kw::String("example.org"));
  list.Add(kw::String("a b"), kw::String("x=1&y=2;z: 3"));
  list.Add(kw::String("Bias"), kw::String("-0.5"));
  return list;
}

// The weights 0.25, -0.5 and 0.125 are exact binary fractions. The same vector is stored as the
// previous weight change, so that field is written too.
kw::Neuron SampleNeuron() {
  kw::Vector synapses;
  for (double w : {0.25, -0.5, 0.125}) synapses.Append(w);
  kw::Neuron neuron(synapses, 0.5, false, true);
  neuron.SetPreviousWeightChange(synapses);
  return neuron;
}

kw::NeuralNetwork SampleNetwork() {
  kw::NeuralNetwork network;
  network.SetTopology(kw::LayerSizes{2, 2, 1});
  return network;
}

void WriteDecoderSeeds() {
  const kw::Base64Encoder base64;
  const kw::HexEncoder hex;
  const kw::URLEncoder url;
  const kw::Encoder* encoders[] = {&base64, &hex, &url};
  // Length 18 keeps the bytes after the NUL: 12 for "hello, world", the NUL, 0xff and "/+=%".
  const kw::Buffer sample = kw::fuzz::BytesOf(std::string_view("hello, world\0\xff/+=%", 18));
  for (int i = 0; i < 3; ++i) {
    // Choice i is the encoder's index in encoders.
    Write("decoder_fuzzer", "encoded" + std::to_string(i), i, ViewOf(encoders[i]->Encode(sample)));
  }
}

void WriteAttributeTextSeeds() {
  const char* names[] = {"XMLParser", "QueryStringParser", "HTTPHeaderParser"};
  for (int i = 0; i < 3; ++i) {
    const kw::SerializationParser* parser =
        kw::ParserFactory::Instance().GetParser(kw::String(names[i]));
    // Choice i is the parser's index in names.
    Write("attribute_text_fuzzer", std::string(names[i]) + "-list", i,
          ViewOf(parser->WriteAttributeList(SampleList())));
    Write("attribute_text_fuzzer", std::string(names[i]) + "-attribute", i,
          ViewOf(parser->WriteAttribute(SampleList().Get(1))));
  }
}

// What a "Stream" parser writes for the object made by write.
template <typename Writing>
std::string WrittenToAStream(Writing&& write) {
  // No input stream is set; only what the output writes is kept, in bytes->output.
  auto bytes = std::make_shared<MemorySource::Bytes>();
  auto output = std::make_shared<kw::OutputStream>();
  output->SetDataSource(MemorySource(bytes));
  kw::StreamParser parser;
  parser.SetStreams(nullptr, output);
  write(parser);
  // Flush before returning, so buffered bytes reach bytes->output.
  output->Flush();
  return bytes->output;
}

void WriteStreamSeeds() {
  // An empty list follows a full one. Choice 0 is even, which is the list mode of the stream
  // target.
  Write("stream_parser_fuzzer", "lists", 0, WrittenToAStream([](const kw::StreamParser& parser) {
          parser.WriteList(SampleList());
          parser.WriteList(kw::AttributeList());
        }));
  // Choice 1 is odd, which is the network mode of the stream target.
  Write("stream_parser_fuzzer", "network", 1, WrittenToAStream([](const kw::StreamParser& parser) {
          SampleNetwork().Serialize(&parser);
        }));
}

// Choices 0, 1 and 2 match the learning target's data[0] % 3; both organisms go under 2, since its
// reader builds either kind from the type in the text.
void WriteLearningSeeds() {
  Write("learning_text_fuzzer", "neuron", 0, ViewOf(SampleNeuron().Serialize().ToString()));
  Write("learning_text_fuzzer", "network", 1, ViewOf(SampleNetwork().Serialize().ToString()));
  Write("learning_text_fuzzer", "organism", 2,
        ViewOf(kw::Organism(4).Serialize().ToString()));
  Write("learning_text_fuzzer", "learning-organism", 2,
        ViewOf(kw::LearningOrganism().Serialize().ToString()));
}

void WriteSerializeSeeds() {
  const auto* parser = kw::ParserFactory::Instance().GetParser(kw::String("SERIALIZE"));
  // No choice byte: this target reads all its bytes as text.
  Write("serialize_reader_fuzzer", "list", kNoChoice, ViewOf(parser->WriteAttributeList(SampleList())));
  Write("serialize_reader_fuzzer", "object", kNoChoice, ViewOf(SampleList().Serialize().ToString()));
  Write("serialize_reader_fuzzer", "neuron", kNoChoice, ViewOf(SampleNeuron().Serialize().ToString()));
}

void WriteLineFileSeeds() {
  auto bytes = std::make_shared<MemorySource::Bytes>();
  // A memory source, not a File, so each line ends in "\n" alone and the LF inside "two\nlines" is
  // escaped.
  kw::ActivityLog log{MemorySource(bytes)};
  log.WriteLine(kw::String("Monitor 'x' started."));
  log.WriteLine(kw::String("two\nlines"));
  // The first byte picks a separator of two bytes: "\r\n", taken next.
  Write("line_file_fuzzer", "log", 1, "\r\n" + bytes->output);
  // 0x81 % 3 is 0, so the separator is the single byte "\r". The high bit adds filler of kPiece -
  // 1 - (0x81 >> 2) % 4 = kPiece - 1 bytes, and the batch is 1 + (0x81 >> 3) % 4 = 1.
  Write("line_file_fuzzer", "log-at-piece-end", 0x81, "\r\n" + bytes->output);
  // Choice 0 gives the one-byte separator "\n" and no filler, so each log line is one line: two in
  // all.
  Write("line_file_fuzzer", "lines", 0, "\n" + bytes->output);
}

}  // namespace

// Exit code 2 for a wrong argument count; otherwise every target's seeds are written and 0 is
// returned.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  root = argv[1];
  WriteDecoderSeeds();
  WriteAttributeTextSeeds();
  WriteStreamSeeds();
  WriteLearningSeeds();
  WriteSerializeSeeds();
  WriteLineFileSeeds();
  return 0;
}
