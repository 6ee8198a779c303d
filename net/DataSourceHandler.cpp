/*
 * Stores a clone of the given source and hands out the stored one, throwing
 * NotInitializedException when none is set.
 */
#include "net/DataSourceHandler.h"

#include "foundation/Exception.h"

namespace kw {

void DataSourceHandler::SetDataSource(const DataSource* source) { source_.CloneFrom(source); }

DataSource& DataSourceHandler::GetDataSource() const {
  if (!source_) {
    throw NotInitializedException(
        String("A source has not been initialized in a call to DataSourceHandler::GetDataSource()."));
  }
  return *source_;
}

}  // namespace kw
