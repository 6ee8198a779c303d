#include "net/DataSourceHandler.h"

#include "foundation/Exception.h"

namespace kw {

DataSourceHandler::DataSourceHandler(const DataSourceHandler& other)
    : Object(other), source_(other.source_ == nullptr ? nullptr : other.source_->Clone()) {}

DataSourceHandler& DataSourceHandler::operator=(const DataSourceHandler& other) {
  if (this != &other) SetDataSource(other.source_);
  return *this;
}

DataSourceHandler::~DataSourceHandler() {
  if (source_ != nullptr) source_->Release();
}

void DataSourceHandler::SetDataSource(const DataSource* source) {
  // Clone first: source may be the one held now.
  DataSource* copy = source == nullptr ? nullptr : source->Clone();
  if (source_ != nullptr) source_->Release();
  source_ = copy;
}

DataSource& DataSourceHandler::GetDataSource() const {
  if (source_ == nullptr) {
    throw NotInitializedException(
        String("A source has not been initialized in a call to DataSourceHandler::GetDataSource()."));
  }
  return *source_;
}

}  // namespace kw
