// The store under load from several clients at once: workflow saves, each client its own
// workflow against the version before, or reads of a workspace of 20 items (5 of each kind),
// as the signed-in workspace page makes them. Prints calls per second and the latency of one
// call (median, p99).
//
//   store_bench DATABASE [CALLS] [CLIENTS] [GRAPH_BYTES]   saves
//   store_bench DATABASE reads [CALLS] [CLIENTS]          workspace reads
//   store_bench sqlite:/tmp/bench.db 4000 8
//   store_bench postgresql://zuscout@127.0.0.1:5432/bench 4000 8
#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "store/work_store.hpp"

namespace asio = boost::asio;
using clock_type = std::chrono::steady_clock;

namespace {

// Main multiplies this by four for the summary line, so that factor has to match the number of
// kinds fill_workspace goes through.
constexpr int items_per_kind = 5;

// What all client coroutines measure into. It has no lock because main runs the io_context on one
// thread, so two clients never append at the same moment.
struct load {
  std::vector<double> latencies;  // ms
  int failures = 0;

  // Times one call; false when it failed.
  template <class Call>
  asio::awaitable<bool> timed(Call call) {
    const auto before = clock_type::now();
    const bool ok = co_await call();
    // A failed call is timed and kept too, so the printed number of calls includes the failures.
    latencies.push_back(
        std::chrono::duration<double, std::milli>(clock_type::now() - before).count());
    if (!ok) ++failures;
    co_return ok;
  }

  // Sorts the latencies in place and picks the one at q times their number, rounded down. With 50
  // latencies, 0.99 gives 49.5 and so index 49, the slowest; the clamp keeps a q of 1 inside the
  // vector.
  double at(double q) {
    std::sort(latencies.begin(), latencies.end());
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1,
                                                  static_cast<std::size_t>(q * latencies.size()))];
  }
};

// The start time in the name gives each run accounts of its own, so work left in the database by
// an earlier run neither counts against the limits nor changes what is read.
store::account_key client_key(int client, clock_type::time_point start) {
  return {"https://bench.example", "client-" + std::to_string(client) + "-" +
                                       std::to_string(start.time_since_epoch().count())};
}

// One client's share of the saves, all to one workflow that it creates first, untimed. The graph
// is taken by reference and has to outlive the coroutine; main keeps it until the context has run
// out of work.
asio::awaitable<void> saves(store::work_store& s, load& l, int client, int clients, int calls,
                            const std::string& graph, clock_type::time_point start) {
  const auto who = client_key(client, start);
  auto w = co_await s.create_workflow(who, "Bench", graph, 10);
  if (!w) {
    ++l.failures;
    co_return;
  }
  std::int64_t version = w->current_version;
  // Clients share the calls by stepping over each other: with 10 calls and 4 clients, client 1
  // makes calls 1, 5 and 9 and client 3 makes 3 and 7, so the shares add up to exactly 10.
  for (int i = client; i < calls; i += clients) {
    const bool ok = co_await l.timed([&]() -> asio::awaitable<bool> {
      auto saved = co_await s.save_version(who, w->id, version, graph, 10);
      // The next save must name the version this one made, so the number moves on only after a
      // success.
      if (saved) version = saved->current_version;
      co_return static_cast<bool>(saved);
    });
    if (!ok) co_return;
  }
}

asio::awaitable<void> reads(store::work_store& s, load& l, const store::account_key& who,
                            int client, int clients, int calls) {
  for (int i = client; i < calls; i += clients) {
    const bool ok = co_await l.timed([&]() -> asio::awaitable<bool> {
      // An answer counts as good only with one group for each item kind; an incomplete one is a
      // failure even though the store reported no error.
      auto items = co_await s.list_workspace(who);
      co_return items && items->size() == std::size(store::all_item_kinds);
    });
    if (!ok) co_return;
  }
}

// One account's workspace of items_per_kind items of each kind.
asio::awaitable<bool> fill_workspace(store::work_store& s, const store::account_key& who) {
  // Items are added one after another, and the first refusal ends the filling, which main then
  // counts as a failure.
  for (store::item_kind kind : store::all_item_kinds)
    for (int i = 0; i < items_per_kind; ++i)
      if (!co_await s.add_item(who, kind, "bench-" + std::to_string(i))) co_return false;
  co_return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: store_bench DATABASE [CALLS] [CLIENTS] [GRAPH_BYTES]\n"
                 "       store_bench DATABASE reads [CALLS] [CLIENTS]\n");
    return 2;
  }
  const bool reading = argc > 2 && std::string_view(argv[2]) == "reads";
  // Skips the word "reads", so that args[2] is CALLS and args[3] is CLIENTS in both forms. For
  // "DATABASE reads 4000 8" args[2] is argv[3], which is 4000.
  char** args = argv + (reading ? 1 : 0);
  const int calls = argc > 2 + reading ? std::stoi(args[2]) : 2000;
  const int clients = argc > 3 + reading ? std::stoi(args[3]) : 8;
  const std::size_t graph_bytes = !reading && argc > 4 ? std::stoul(args[4]) : 16 * 1024;
  store::options o;
  // Room for one client making every save: its workflow then has calls + 1 versions, the created
  // one included. Together with the limit of 2^40 bytes this keeps the run from measuring
  // refusals.
  o.per_account.max_versions = calls + 10;
  o.per_account.max_bytes = 1ll << 40;
  auto opened = store::work_store::open(argv[1], o);
  if (!opened) {
    std::fprintf(stderr, "store_bench: %s\n", opened.error().message.c_str());
    return 1;
  }
  store::work_store& s = *opened.value();
  const std::string graph = "<mxGraphModel>" + std::string(graph_bytes, 'g') + "</mxGraphModel>";
  load l;
  asio::io_context context;
  const auto start = clock_type::now();
  const auto reader = client_key(-1, start);
  if (reading) {
    // The workspace is filled in a run of its own, before the clock starts. A context that ran out
    // of work stays stopped, so without restart the second run would return at once and no client
    // would be served.
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> { l.failures += !co_await fill_workspace(s, reader); },
        asio::detached);
    context.run();
    context.restart();
  }
  const auto began = clock_type::now();
  // No client starts when the filling failed. The coroutines only begin to work inside
  // context.run(), so this loop sees no failure of the clients themselves.
  for (int client = 0; client < clients && !l.failures; ++client)
    asio::co_spawn(context,
                   reading ? reads(s, l, reader, client, clients, calls)
                           : saves(s, l, client, clients, calls, graph, start),
                   asio::detached);
  context.run();
  // For saves this time also covers each client's creation of its workflow, which is not among the
  // counted calls.
  const double seconds = std::chrono::duration<double>(clock_type::now() - began).count();
  const std::string what =
      reading ? "reads of a workspace of " + std::to_string(4 * items_per_kind) + " items"
              : "saves of " + std::to_string(graph.size()) + " bytes";
  std::printf(
      "%s: %zu %s by %d clients in %.2f s: %.0f/s, median %.3f ms, p99 %.3f ms, %d failed\n",
      argv[1], l.latencies.size(), what.c_str(), clients, seconds, l.latencies.size() / seconds,
      l.at(0.5), l.at(0.99), l.failures);
  // Scripts can tell the outcomes apart: 0 when every call succeeded, 1 when the database did not
  // open or a call failed, 2 for missing arguments.
  return l.failures ? 1 : 0;
}
