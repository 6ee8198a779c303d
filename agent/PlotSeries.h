#pragma once

// One series of (time, value) points kept in bounded memory however many are
// added: the points fall into at most kBuckets buckets of equal count, each
// keeping its lowest and highest point, so a plot of the kept points shows
// every spike. When the buckets are full, neighbours merge and each bucket
// covers twice as many points.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw::agent {

struct PlotPoint {
  int64_t time = 0;
  double value = 0;
};

class PlotSeries {
 public:
  static constexpr size_t kBuckets = 1000;  // two points each: at most 2000

  void Add(int64_t time, double value);
  // The kept points in time order (at most 2 * kBuckets).
  std::vector<PlotPoint> Points() const;
  uint64_t Count() const { return count_; }

 private:
  struct Bucket {
    PlotPoint lowest, highest;
    uint64_t count = 0;
  };
  void MergeNeighbours();

  std::vector<Bucket> buckets_;
  uint64_t perBucket_ = 1;
  uint64_t count_ = 0;
};

}  // namespace kw::agent
