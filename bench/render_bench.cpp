// A search page over a 10,000-record answer: the search view (facets over every record, a name
// sort, a page of 100 hits) and search.tpl, for an answer the view has prepared before (as
// for every page of a search after its first); and the preparation of the answer itself, with
// the sort by name that the page asks for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "bench/search_fixture.hpp"
#include "pages/site_frame.hpp"
#include "pages/templating.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/web/asset_names.hpp"
#include "portal/record_values.hpp"
#include "search/answer.hpp"
#include "search/view.hpp"

namespace {

// FNV-1a of the page, so that runs before and after a change show whether the bytes moved.
std::uint64_t digest(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void BM_RenderSearch(benchmark::State& state) {
  platform::tmpl::function_table functions;
  pages::RegisterFunctions(functions);
  // Every file as if its content had one digest, so the page does not change with the files.
  pages::RegisterAssetFunction(functions, [](std::string_view path) {
    return platform::web::stamped_path(path, "0123456789abcdef");
  });
  platform::tmpl::template_set templates(functions);
  std::string error;
  const std::string views_dir = std::string(ZUSCOUT_SOURCE_DIR) + "/views";
  std::vector<std::string> extensions{"tpl"};
  if (!templates.load_directory(views_dir, extensions, error) || !templates.finish(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  swagger::ModelsSearchResult result;
  if (auto err = swagger::decode(result, bench::search_answer_json(10000), "application/json")) {
    state.SkipWithError(err.Error().c_str());
    return;
  }
  const platform::tmpl::value list = portal::RecordValue(std::move(result));
  const platform::http::param_list query{{"q", ""}, {"sort", "name"}, {"per_page", "100"}};
  const auto frame = pages::SiteFrame(models::PortalSettings{});
  search::PreparedAnswers answers;  // as the portal keeps them, shared by every page
  std::string out;
  for (auto _ : state) {
    platform::tmpl::map data;
    data["list"] = list;
    data["Search"] = search::SearchView(list, query, answers);
    frame(data, nullptr);  // as every page gets it
    out.clear();
    auto failure = templates.execute("search.tpl", platform::tmpl::value(std::move(data)), out);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.SetLabel("fnv1a " + std::to_string(digest(out)));
}

void BM_PrepareSearchAnswer(benchmark::State& state) {
  swagger::ModelsSearchResult result;
  if (auto err = swagger::decode(result, bench::search_answer_json(10000), "application/json")) {
    state.SkipWithError(err.Error().c_str());
    return;
  }
  const platform::tmpl::value list = portal::RecordValue(std::move(result));
  for (auto _ : state) {
    search::SearchAnswer answer(list);
    benchmark::DoNotOptimize(answer.in_order(search::Order::Name).data());  // the page's sort
  }
}

}  // namespace

BENCHMARK(BM_RenderSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareSearchAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
