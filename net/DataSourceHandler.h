#pragma once

// Owns at most one DataSource. Copies own clones of the source.
// Used by one thread at a time.

#include "foundation/ClonedPointer.h"
#include "foundation/Object.h"
#include "net/DataSource.h"

namespace kw {

class DataSourceHandler : public Object {
 public:
  DataSourceHandler() = default;
  DataSourceHandler* Clone() const override { return new DataSourceHandler(*this); }

  // Releases the current source and keeps a clone of source (none when
  // source is null).
  void SetDataSource(const DataSource* source);
  void SetDataSource(const DataSource& source) { SetDataSource(&source); }
  // The owned source; NotInitializedException when there is none.
  DataSource& GetDataSource() const;
  bool HasDataSource() const { return static_cast<bool>(source_); }

 private:
  ClonedPointer<DataSource> source_;
};

}  // namespace kw
