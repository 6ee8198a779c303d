#pragma once

// Owns at most one DataSource. Copies own clones of the source.
// Used by one thread at a time.

#include "foundation/Object.h"
#include "net/DataSource.h"

namespace kw {

class DataSourceHandler : public Object {
 public:
  DataSourceHandler() = default;
  DataSourceHandler(const DataSourceHandler& other);
  DataSourceHandler& operator=(const DataSourceHandler& other);
  ~DataSourceHandler() override;
  DataSourceHandler* Clone() const override { return new DataSourceHandler(*this); }

  // Releases the current source and keeps a clone of source (none when
  // source is null).
  void SetDataSource(const DataSource* source);
  void SetDataSource(const DataSource& source) { SetDataSource(&source); }
  // The owned source; NotInitializedException when there is none.
  DataSource& GetDataSource() const;
  bool HasDataSource() const { return source_ != nullptr; }

 private:
  DataSource* source_ = nullptr;
};

}  // namespace kw
