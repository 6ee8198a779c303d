// Learning objects written through the "Stream" parser to a file and read
// back from it: each holds nested objects (vectors, neurons, a network),
// whose values follow the owner's own on the stream.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/File.h"
#include "learning/LayerSizes.h"
#include "learning/LearningOrganism.h"
#include "learning/NeuralNetwork.h"
#include "learning/Neuron.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "net/StreamParser.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

Vector Ramp(unsigned count, double step) {
  Vector values;
  for (unsigned i = 0; i < count; ++i) values.Append(step * (i + 1));
  return values;
}

// Writes original through a "Stream" parser to a file, reads the file back
// into a fresh object through another parser, and returns that object.
template <typename T>
T ThroughAFile(const T& original) {
  TemporaryDirectory directory;
  const String path = directory.PathOf("object");
  StreamParser writer;
  auto output = std::make_shared<OutputStream>();
  output->SetDataSource(File(path));
  writer.SetStreams(nullptr, output);
  const SerializedObject layout = original.Serialize(&writer);
  output->Flush();
  EXPECT_GT(directory.Read("object").size(), StdText(layout.ToString()).size());

  StreamParser reader;
  auto input = std::make_shared<InputStream>();
  input->SetDataSource(File(path));
  reader.SetStreams(input, nullptr);
  T read;
  read.Deserialize(&reader, layout);
  EXPECT_FALSE(input->Read(1).NotEmpty()) << "the whole file is read";
  return read;
}

TEST(StreamSerializationTest, ANeuronReadsBackEqual) {
  Neuron neuron(Ramp(3, 0.25), -0.5, false, true);
  neuron.SetPreviousWeightChange(Ramp(3, -0.125));
  neuron.SetTempCummAct(0.75);
  neuron.SetName(String("hidden"));
  const Neuron read = ThroughAFile(neuron);
  EXPECT_EQ(StdText(neuron.Serialize().ToString()), StdText(read.Serialize().ToString()));
}

TEST(StreamSerializationTest, ANetworkReadsBackEqual) {
  std::srand(5);
  NeuralNetwork network;
  network.SetTopology(LayerSizes{3, 2, 3});
  network.Train(Ramp(3, 0.2), Ramp(3, 0.1));  // leaves momentum in the neurons
  const NeuralNetwork read = ThroughAFile(network);
  EXPECT_EQ(StdText(network.Serialize().ToString()), StdText(read.Serialize().ToString()));
}

TEST(StreamSerializationTest, AnOrganismReadsBackEqual) {
  std::srand(6);
  LearningOrganism organism;
  organism.Train(Ramp(33, 0.01), Ramp(33, 0.02));
  const LearningOrganism read = ThroughAFile(organism);
  EXPECT_EQ(StdText(organism.Serialize().ToString()), StdText(read.Serialize().ToString()));
}

}  // namespace
}  // namespace kw
