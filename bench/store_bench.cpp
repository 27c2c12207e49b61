// Workflow saves into the store: saves per second and the latency of one save (median, p99),
// with several clients saving at once, each its own workflow against the version before.
//
//   store_bench DATABASE [SAVES] [CLIENTS] [GRAPH_BYTES]
//   store_bench sqlite:/tmp/bench.db 4000 8
//   store_bench postgresql://zuscout@127.0.0.1:5432/bench 4000 8
#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "store/work_store.hpp"

namespace asio = boost::asio;
using clock_type = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: store_bench DATABASE [SAVES] [CLIENTS] [GRAPH_BYTES]\n");
    return 2;
  }
  const int saves = argc > 2 ? std::stoi(argv[2]) : 2000;
  const int clients = argc > 3 ? std::stoi(argv[3]) : 8;
  const std::size_t graph_bytes = argc > 4 ? std::stoul(argv[4]) : 16 * 1024;
  store::options o;
  o.per_account.max_versions = saves + 10;
  o.per_account.max_bytes = 1ll << 40;
  auto opened = store::work_store::open(argv[1], o);
  if (!opened) {
    std::fprintf(stderr, "store_bench: %s\n", opened.error().message.c_str());
    return 1;
  }
  store::work_store& s = *opened.value();
  const std::string graph = "<mxGraphModel>" + std::string(graph_bytes, 'g') + "</mxGraphModel>";
  std::vector<double> latencies;
  int failures = 0;
  asio::io_context context;
  const auto start = clock_type::now();
  for (int client = 0; client < clients; ++client)
    asio::co_spawn(
        context,
        [&, client]() -> asio::awaitable<void> {
          store::account_key who{"https://bench.example",
                                 "client-" + std::to_string(client) + "-" +
                                     std::to_string(start.time_since_epoch().count())};
          auto w = co_await s.create_workflow(who, "Bench", graph, 10);
          if (!w) {
            ++failures;
            co_return;
          }
          std::int64_t version = w->current_version;
          for (int i = client; i < saves; i += clients) {
            auto before = clock_type::now();
            auto saved = co_await s.save_version(who, w->id, version, graph, 10);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(clock_type::now() - before).count());
            if (!saved) {
              ++failures;
              co_return;
            }
            version = saved->current_version;
          }
        },
        asio::detached);
  context.run();
  const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1,
                                                  static_cast<std::size_t>(q * latencies.size()))];
  };
  std::printf(
      "%s: %zu saves of %zu bytes by %d clients in %.2f s: %.0f saves/s, median %.2f ms, "
      "p99 %.2f ms, %d failed\n",
      argv[1], latencies.size(), graph.size(), clients, seconds, latencies.size() / seconds,
      at(0.5), at(0.99), failures);
  return failures ? 1 : 0;
}
