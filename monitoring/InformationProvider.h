#pragma once

// The base of the objects through which monitors read the host: a provider
// answers an item name with the current list of item texts.
//
//   InformationProvider* provider = InformationProviderFactory::Instance().GetProvider("Environment");
//   List<NewString> processes = provider->Get("Processes");
//
// Providers keep no state between calls apart from what a provider says it
// keeps; a registered provider is called by several monitors' workers at
// once, so Get must be safe to call from several threads.

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "serialization/AttributeList.h"
#include "serialization/Serializable.h"

namespace kw {

class InformationProvider : public Serializable {
 public:
  InformationProvider() = default;
  InformationProvider(const InformationProvider& other) = default;
  InformationProvider& operator=(const InformationProvider& other) = default;
  ~InformationProvider() override = default;

  InformationProvider* Clone() const override = 0;

  // Get(item, an empty parameter list).
  virtual List<NewString> Get(const NewString& item);
  // The current texts of item, read with parameters.
  virtual List<NewString> Get(const NewString& item, const AttributeList& parameters) = 0;

  // A provider has no state to store: an empty attribute list.
  SerializedObject Serialize(const SerializationParser* parser) const override;
  // Reads nothing.
  void Deserialize(const SerializationParser* parser, const SerializedObject& text) override;
  using Serializable::Deserialize;
  using Serializable::Serialize;
};

}  // namespace kw
