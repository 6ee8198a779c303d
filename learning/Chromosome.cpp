/*
 * Implements the genetic operations on a vector of genes. Mutate and crossover pick positions with
 * RandomGeneIndex and values with RandomGeneValue, both drawing from RandomGenerator, and write
 * through Gene, which checks the position first. Fitness is the saturated integer sum of the
 * genes, and serialization stores the genes under one attribute.
 */
#include "learning/Chromosome.h"

#include <cmath>

#include "foundation/TextBuilder.h"
#include "foundation/RandomGenerator.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

constexpr const char* kGenes = "Genes";

}  // namespace

Chromosome& Chromosome::operator=(const Chromosome& other) {
  // Only the underlying list of values is assigned, through List<double>'s assignment.
  if (this != &other) genes_.List<double>::operator=(other.genes_);
  return *this;
}

int Chromosome::RandomGeneIndex() const {
  // The bound passed is Count() - 1, so with 8 genes the index runs from 0 to 7.
  return RandomGenerator<int>().Next(static_cast<int>(genes_.Count()) - 1);
}

double Chromosome::RandomGeneValue() { return RandomGenerator<double>().Next(kMaxGeneValue); }

double& Chromosome::Gene(unsigned i) {
  // At is called only for its position check, which throws before Values() is indexed out of
  // range.
  genes_.At(i);  // the position check
  return genes_.Values()[i];
}

void Chromosome::Mutate() {
  if (RandomGenerator<double>().Next(1.0) < kMutationProbability) {
    const int index = RandomGeneIndex();
    Gene(static_cast<unsigned>(index)) = RandomGeneValue();
  }
}

Chromosome& Chromosome::operator+=(const Chromosome& other) {
  const unsigned k = static_cast<unsigned>(RandomGeneIndex());
  // A draw below half of kMaxGeneValue (0.2) picks heads, an even split for a uniform draw.
  const bool heads = RandomGeneValue() < kMaxGeneValue * 0.5;
  if (heads) {
    // With 8 genes and k = 3, heads copies other's genes 3 to 7 and tails copies other's genes 0
    // to 2. Under tails, k = 0 copies nothing.
    for (unsigned i = k; i < genes_.Count(); ++i) Gene(i) = other.genes_.At(i);
  } else {
    for (unsigned i = 0; i < k; ++i) Gene(i) = other.genes_.At(i);
  }
  return *this;
}

Chromosome Chromosome::operator+(const Chromosome& other) const {
  Chromosome child(*this);
  child += other;
  return child;
}

int Chromosome::GetFitness() const {
  double sum = 0.0;
  for (double gene : genes_) sum += gene;
  // Truncation toward zero; sums outside the int range (or not a number)
  // saturate instead of overflowing.
  if (std::isnan(sum)) return 0;
  if (sum >= 2147483647.0) return 2147483647;
  if (sum <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(sum);
}

String Chromosome::ToString() const {
  TextBuilder text(genes_.Count() * 20 + 32);
  text.Add("[ ").Add(genes_.ToString()).Add(" ] (Fitness: ").AddNumber(GetFitness()).Add(')');
  return text.ToString();
}

AttributeList Chromosome::GetAllMembers(const SerializationParser* parser) const {
  AttributeList members;
  members.Add(String(kGenes), genes_.Serialize(parser).ToString());
  return members;
}

void Chromosome::SetAllMembers(const AttributeList& members, const SerializationParser* parser) {
  genes_.Deserialize(parser, members.Find(String(kGenes)).GetValue());
}

}  // namespace kw
