/*
 * Holds the process's metric registry and records web requests in it. count_request() reduces a
 * request to a small set of label values and hands them to count_timed(), which finds the counter
 * and histogram through a per-thread cache and updates both. metrics_text() refreshes the gauges
 * and then serializes the whole registry. The registry and the server's families are
 * function-local statics, built on first use and shared by all threads.
 */
#include "platform/ops/metrics.hpp"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/text_serializer.h>

#include "platform/ops/process_metrics.hpp"

#include <array>
#include <unordered_map>

namespace platform::ops {

namespace {

// The client chooses the method text, and each distinct label value makes a new time series, so
// unknown methods collapse into "other". The match is case-sensitive: "get" counts as "other". The
// view returned points to static storage and does not depend on the argument's lifetime.
std::string_view method_label(std::string_view method) {
  static constexpr std::array<std::string_view, 7> known{"GET",    "HEAD",  "POST",   "PUT",
                                                         "DELETE", "PATCH", "OPTIONS"};
  for (auto m : known) {
    if (m == method) return m;
  }
  return "other";
}

struct server_families {
  prometheus::Family<prometheus::Counter>& requests =
      prometheus::BuildCounter()
          .Name("http_requests_total")
          .Help("Requests answered, by route pattern, method and status")
          .Register(registry());
  prometheus::Family<prometheus::Histogram>& latency =
      prometheus::BuildHistogram()
          .Name("http_request_duration_seconds")
          .Help("Time from a request's arrival (its body read) to its answer, by route pattern")
          .Register(registry());
  prometheus::Gauge& sessions = prometheus::BuildGauge()
                                    .Name("http_sessions")
                                    .Help("Sessions the session store holds")
                                    .Register(registry())
                                    .Add({});
  prometheus::Gauge& connections = prometheus::BuildGauge()
                                       .Name("http_open_connections")
                                       .Help("Client connections open")
                                       .Register(registry())
                                       .Add({});
};

server_families& families() {
  static server_families f;
  return f;
}

}  // namespace

prometheus::Registry& registry() {
  static prometheus::Registry r;
  return r;
}

const prometheus::Histogram::BucketBoundaries& latency_buckets() {
  // Upper bounds in ascending order: an answer that took 0.03 s is first counted under 0.05. The
  // library adds the +Inf bucket, which takes in whatever exceeds 10 s.
  static const prometheus::Histogram::BucketBoundaries buckets{0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                               0.5,   1,    2.5,   5,    10};
  return buckets;
}

void count_timed(prometheus::Family<prometheus::Counter>& counts,
                 prometheus::Family<prometheus::Histogram>& durations, label_list labels,
                 std::size_t duration_labels, std::chrono::steady_clock::duration took) {
  struct timed_metrics {
    prometheus::Counter* counter;
    prometheus::Histogram* histogram;
  };
  thread_local std::unordered_map<std::string, timed_metrics> used;
  thread_local std::string key;
  // The families' address tells their metrics from those of others with the same labels.
  const void* family = &counts;
  // The key is the raw bytes of the address, then a zero byte and the value for each label. Label
  // names, durations and duration_labels are not part of it, so a given counts family must come
  // with the same ones, in the same order, on every call.
  key.assign(reinterpret_cast<const char*>(&family), sizeof family);
  for (const auto& [name, value] : labels) key.append(1, '\0').append(value);
  auto found = used.find(key);
  if (found == used.end()) {
    prometheus::Labels all, first;
    for (const auto& [name, value] : labels) {
      // With duration_labels at 1 and the labels route, method and status, the histogram gets only
      // route while the counter gets all three. A histogram exports a series per bucket, so each
      // extra label would multiply many series.
      if (first.size() < duration_labels) first.emplace(name, value);
      all.emplace(name, value);
    }
    // Add() returns the existing metric when another thread has already made one with these
    // labels, so the pointers cached by different threads lead to the same counter and histogram.
    found = used.emplace(key, timed_metrics{&counts.Add(all),
                                            &durations.Add(first, latency_buckets())})
                .first;
  }
  found->second.counter->Increment();
  found->second.histogram->Observe(seconds(took));
}

void count_request(std::string_view route, std::string_view method, unsigned status,
                   std::chrono::steady_clock::duration took) {
  auto& f = families();
  const auto status_text = std::to_string(status);
  count_timed(f.requests, f.latency,
              {{"route", route}, {"method", method_label(method)}, {"status", status_text}}, 1,
              took);
}

std::string metrics_text(std::size_t sessions, std::size_t open_connections) {
  auto& f = families();
  // The gauges must be set before Collect(), which takes a snapshot of the values.
  f.sessions.Set(static_cast<double>(sessions));
  f.connections.Set(static_cast<double>(open_connections));
  update_process_metrics();
  return prometheus::TextSerializer().Serialize(registry().Collect());
}

}  // namespace platform::ops
