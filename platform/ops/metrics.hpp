// The process's metrics, in one registry served in the Prometheus text format. The families
// of the web server are made here; other parts add theirs to registry().
#pragma once

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace platform::ops {

prometheus::Registry& registry();

// The latency buckets every duration histogram uses, in seconds.
const prometheus::Histogram::BucketBoundaries& latency_buckets();

// One call counted and timed: the counter of counts labelled with all of labels, the histogram
// of durations with the first duration_labels of them. Each thread keeps the metrics it has
// used (a family finds one by its labels under a lock all threads share; they live as long as
// the registry), so that a call costs a lookup of the thread's own.
using label_list = std::initializer_list<std::pair<std::string_view, std::string_view>>;
void count_timed(prometheus::Family<prometheus::Counter>& counts,
                 prometheus::Family<prometheus::Histogram>& durations, label_list labels,
                 std::size_t duration_labels, std::chrono::steady_clock::duration took);

// One answered request. `route` is the pattern of the route that answered (a bounded set of
// values, never a raw path); the method is counted as one of a fixed set, or "other".
void count_request(std::string_view route, std::string_view method, unsigned status,
                   std::chrono::steady_clock::duration took);

// The text of every metric, with the server's gauges set to the values given.
std::string metrics_text(std::size_t sessions, std::size_t open_connections);

inline double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace platform::ops
