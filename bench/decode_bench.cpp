// Decoding a 10,000-record search answer into ModelsSearchResult, against Boost.JSON's plain
// parse of the same bytes.
#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "bench/search_fixture.hpp"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>

namespace {

// The text is built on the first call and kept until the program ends, so later calls cost no
// building.
const std::string& answer() {
  static const std::string text = bench::search_answer_json(10000);
  return text;
}

void BM_PlainParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(answer()));
  // Iterations times the answer's size gives bytes per second, which lets the two benchmarks be
  // compared directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
}

void BM_DecodeSearchResult(benchmark::State& state) {
  for (auto _ : state) {
    // A new record for each pass means every decode starts from empty lists. Its destruction falls
    // inside the timed loop, as does that of the parsed value in BM_PlainParse.
    swagger::ModelsSearchResult result;
    auto err = swagger::decode(result, answer(), "application/json; charset=utf-8");
    if (err) state.SkipWithError(err.Error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
}

}  // namespace

BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSearchResult)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
