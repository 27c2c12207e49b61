// A search page over a 10,000-record answer: the search view (facets over every record, a name
// sort, a page of 100 hits) and search.tpl, for an answer the view has prepared before (as
// for every page of a search after its first), in each offered language (the argument: 0
// English, 1 German, 2 French); the preparation of the answer itself, with the sort by name
// that the page asks for; and the record formats of a details page in each language.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "bench/search_fixture.hpp"
#include "pages/page_language.hpp"
#include "pages/record_format.hpp"
#include "pages/site_frame.hpp"
#include "pages/templating.hpp"
#include "pages/translation_functions.hpp"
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

// The languages from the build's compiled catalogs.
const pages::Languages& Offered() {
  static const pages::Languages languages(std::string(ZUSCOUT_BUILD_DIR) + "/locale");
  return languages;
}

void BM_RenderSearch(benchmark::State& state) {
  const pages::PageLanguage& language = Offered().At(static_cast<std::size_t>(state.range(0)));
  if (language.Tag() != Offered().Tags()[static_cast<std::size_t>(state.range(0))]) {
    state.SkipWithError(("no catalog: " + Offered().Error()).c_str());
    return;
  }
  platform::tmpl::function_table functions;
  pages::RegisterFunctions(functions);
  pages::RegisterLanguageFunctions(functions, language);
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
    data["Lang"] = language.Tag();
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
  state.SetLabel(language.Tag() + " fnv1a " + std::to_string(digest(out)));
}

// The account page, whose texts are translated: a constant's translation is made when the
// templates are parsed, so a language's page costs what the English one does.
void BM_RenderAccount(benchmark::State& state) {
  const pages::PageLanguage& language = Offered().At(static_cast<std::size_t>(state.range(0)));
  platform::tmpl::function_table functions;
  pages::RegisterFunctions(functions);
  pages::RegisterAssetFunction(functions, [](std::string_view path) { return std::string(path); });
  pages::RegisterLanguageFunctions(functions, language);
  platform::tmpl::template_set templates(functions);
  std::string error;
  std::vector<std::string> extensions{"tpl"};
  if (!templates.load_directory(std::string(ZUSCOUT_SOURCE_DIR) + "/views", extensions, error) ||
      !templates.finish(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto frame = pages::SiteFrame(models::PortalSettings{});
  std::string out;
  for (auto _ : state) {
    platform::tmpl::map data{
        {"Lang", language.Tag()}, {"login", "ada@example.org"}, {"subject", "0f3c"}};
    frame(data, nullptr);
    out.clear();
    auto failure = templates.execute("user.tpl", platform::tmpl::value(std::move(data)), out);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(language.Tag());
}

// The numbers of one computing unit's details: what its page formats.
void BM_RecordFormats(benchmark::State& state) {
  const pages::PageLanguage& language = Offered().At(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes += pages::CountOf(16896, "core", language).size();
    bytes += pages::Gibibytes(1536, language).size();
    bytes += pages::Thousands(4096, language).size();
    bytes += pages::Price(123456, language).size();
    bytes += pages::YesNo(true, language).size();
    bytes += pages::ScalingModel(2, language).size();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetLabel(language.Tag());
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

BENCHMARK(BM_RenderSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAccount)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordFormats)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PrepareSearchAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
