// Feeds arbitrary "SERIALIZE" texts to the readers of neurons, networks and
// organisms (the first byte picks one; organisms are made by the organism
// factory from the type in the text, so both kinds are read). An object that
// reads must write a text that reads back to an object writing the same
// text; what is refused is refused with an exception of the library.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "learning/NeuralNetwork.h"
#include "learning/Neuron.h"
#include "learning/OrganismFactory.h"

namespace {

using kw::fuzz::Require;
using kw::fuzz::ViewOf;

// Reads text into a fresh object of type T; a text that reads must come
// back the same through its written form.
template <typename T>
void ReadAndRoundTrip(const kw::SerializedObject& text) {
  T object;
  try {
    object.Deserialize(text);
  } catch (const kw::Exception&) {
    return;
  }
  const kw::String written = object.Serialize().ToString();
  T read;
  read.Deserialize(kw::SerializedObject(written));
  Require(ViewOf(read.Serialize().ToString()) == ViewOf(written),
          "an object read and written does not read back the same");
}

void ReadOrganismAndRoundTrip(const kw::SerializedObject& text) {
  kw::OrganismFactory& factory = kw::OrganismFactory::Instance();
  std::unique_ptr<kw::Serializable> organism;
  try {
    organism = factory.CreateFromSerialized(text);
  } catch (const kw::Exception&) {
    return;
  }
  const kw::String written = organism->Serialize().ToString();
  const std::unique_ptr<kw::Serializable> read =
      factory.CreateFromSerialized(kw::SerializedObject(written));
  Require(ViewOf(read->Serialize().ToString()) == ViewOf(written),
          "an organism read and written does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const kw::SerializedObject text(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  switch (data[0] % 3) {
    case 0:
      ReadAndRoundTrip<kw::Neuron>(text);
      break;
    case 1:
      ReadAndRoundTrip<kw::NeuralNetwork>(text);
      break;
    default:
      ReadOrganismAndRoundTrip(text);
      break;
  }
  return 0;
}
