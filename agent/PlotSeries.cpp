/*
 * Keeps a bounded summary of a series. Each bucket stores the lowest and highest of up to
 * perBucket_ points. When kBuckets buckets are full, neighbouring pairs merge and perBucket_
 * doubles, so Points yields at most two points per bucket.
 */
#include "agent/PlotSeries.h"

namespace kw::agent {

void PlotSeries::Add(int64_t time, double value) {
  ++count_;
  const PlotPoint point{time, value};
  if (buckets_.empty() || buckets_.back().count >= perBucket_) {
    // For example, the 1001st point with perBucket_ 1 merges 1000 one-point buckets into 500 of
    // two each. The last bucket is then full again, so the point starts bucket 501.
    if (buckets_.size() == kBuckets) MergeNeighbours();
    if (buckets_.empty() || buckets_.back().count >= perBucket_) {
      buckets_.push_back({point, point, 1});
      return;
    }
  }
  Bucket& bucket = buckets_.back();
  if (value < bucket.lowest.value) bucket.lowest = point;
  if (value > bucket.highest.value) bucket.highest = point;
  ++bucket.count;
}

void PlotSeries::MergeNeighbours() {
  std::vector<Bucket> merged;
  merged.reserve(kBuckets);
  for (size_t i = 0; i < buckets_.size(); i += 2) {
    Bucket bucket = buckets_[i];
    if (i + 1 < buckets_.size()) {
      const Bucket& next = buckets_[i + 1];
      // Strict comparisons keep the earlier bucket's point when values tie.
      if (next.lowest.value < bucket.lowest.value) bucket.lowest = next.lowest;
      if (next.highest.value > bucket.highest.value) bucket.highest = next.highest;
      bucket.count += next.count;
    }
    merged.push_back(bucket);
  }
  buckets_.swap(merged);
  perBucket_ *= 2;
}

std::vector<PlotPoint> PlotSeries::Points() const {
  std::vector<PlotPoint> points;
  points.reserve(buckets_.size() * 2);
  for (const Bucket& bucket : buckets_) {
    const bool lowFirst = bucket.lowest.time <= bucket.highest.time;
    points.push_back(lowFirst ? bucket.lowest : bucket.highest);
    // A one-point bucket has the same point as lowest and highest, so it gives one point.
    const bool flat = bucket.lowest.time == bucket.highest.time &&
                      bucket.lowest.value == bucket.highest.value;
    if (!flat) points.push_back(lowFirst ? bucket.highest : bucket.lowest);
  }
  return points;
}

}  // namespace kw::agent
