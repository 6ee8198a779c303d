/*
 * Keeps one factory instance, made at the first Instance call, whose Populate registers a plain
 * Organism and a LearningOrganism, each named after its key.
 */
#include "learning/OrganismFactory.h"

#include "learning/LearningOrganism.h"

namespace kw {

OrganismFactory& OrganismFactory::Instance() {
  static OrganismFactory instance;
  return instance;
}

void OrganismFactory::Populate() {
  Organism organism;
  organism.SetName(String("Organism"));
  AddPrototype(organism);
  LearningOrganism learning;
  learning.SetName(String("LearningOrganism"));
  AddPrototype(learning);
}

}  // namespace kw
