// Feeds arbitrary bytes, as an input stream in memory, to the "Stream"
// parser. With an even first byte the lists on the stream are read one after
// another; each list read must be written through a parser to another stream
// and read back from it unchanged. With an odd first byte a network (neurons
// and vectors nested in it) is read from the stream; a network read must be
// written through a stream and read back the same. What the parser refuses
// it refuses with an exception of the library.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "learning/NeuralNetwork.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "net/StreamParser.h"
#include "serialization/AttributeList.h"

namespace {

using kw::fuzz::MemorySource;
using kw::fuzz::Require;
using kw::fuzz::ViewOf;

// A parser reading bytes->input and writing to bytes->output.
std::unique_ptr<kw::StreamParser> Over(const std::shared_ptr<MemorySource::Bytes>& bytes) {
  auto input = std::make_shared<kw::InputStream>();
  input->SetDataSource(MemorySource(bytes));
  auto output = std::make_shared<kw::OutputStream>();
  output->SetDataSource(MemorySource(bytes));
  auto parser = std::make_unique<kw::StreamParser>();
  parser->SetStreams(input, output);
  return parser;
}

// A parser that reads what writer wrote.
std::unique_ptr<kw::StreamParser> ReaderOf(const MemorySource::Bytes& written) {
  auto bytes = std::make_shared<MemorySource::Bytes>();
  bytes->input = written.output;
  return Over(bytes);
}

void ReadListsAndRoundTrip(std::string_view stream) {
  auto bytes = std::make_shared<MemorySource::Bytes>();
  bytes->input = stream;
  const auto parser = Over(bytes);
  // Each list read takes at least one byte off the stream.
  while (bytes->position < bytes->input.size()) {
    kw::AttributeList list;
    try {
      list = parser->ReadList(kw::String());
    } catch (const kw::Exception&) {
      return;
    }
    auto written = std::make_shared<MemorySource::Bytes>();
    Over(written)->WriteList(list);
    Require(ReaderOf(*written)->ReadList(kw::String()) == list,
            "a list read and written through a stream does not read back the same");
  }
}

void ReadNetworkAndRoundTrip(std::string_view stream) {
  auto bytes = std::make_shared<MemorySource::Bytes>();
  bytes->input = stream;
  const auto parser = Over(bytes);
  // What Serialize through a "Stream" parser returns for any object: the
  // layout of the sections, the values being on the stream.
  static const kw::SerializedObject layout = kw::NeuralNetwork().Serialize(Over(
      std::make_shared<MemorySource::Bytes>()).get());
  kw::NeuralNetwork network;
  try {
    network.Deserialize(parser.get(), layout);
  } catch (const kw::Exception&) {
    return;
  }
  auto written = std::make_shared<MemorySource::Bytes>();
  const kw::SerializedObject writtenLayout = network.Serialize(Over(written).get());
  kw::NeuralNetwork read;
  read.Deserialize(ReaderOf(*written).get(), writtenLayout);
  Require(ViewOf(read.Serialize().ToString()) == ViewOf(network.Serialize().ToString()),
          "a network read and written through a stream does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    ReadListsAndRoundTrip(stream);
  } else {
    ReadNetworkAndRoundTrip(stream);
  }
  return 0;
}
