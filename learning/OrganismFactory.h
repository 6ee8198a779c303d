#pragma once

// The factory of organisms ("OrganismFactory"): an Organism under the key
// "Organism" and a LearningOrganism under "LearningOrganism". A population
// reads its members through the single instance.

#include "serialization/Factory.h"

namespace kw {

class OrganismFactory : public Factory {
 public:
  // The process-wide instance, made at first use.
  static OrganismFactory& Instance();

  String GetFactoryName() const override { return String("OrganismFactory"); }

 private:
  OrganismFactory() : Factory(String("OrganismFactory")) {}
  void Populate() override;
};

}  // namespace kw
