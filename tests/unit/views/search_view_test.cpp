// The search view over a small answer with known counts: facets and drill-down, filters, sort,
// pages, links, and marked words.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "portal/record_values.hpp"
#include "search/answer.hpp"
#include "search/marked_text.hpp"
#include "search/view.hpp"

namespace {

using platform::http::param_list;
using platform::tmpl::value;

// A field of a map or a record; null when there is none.
value Field(const value& v, const std::string& key) {
  // Stays null when the key is missing or v is neither a record nor a map, so the helpers below
  // need no check of their own before asking for a type.
  value out;
  if (const auto* r = v.if_record()) {
    r->field(key, out);
  } else if (const auto* m = v.if_map()) {
    if (auto it = m->find(key); it != m->end()) out = it->second;
  }
  return out;
}
// A missing field gives "<not text>" and not "", so a test that expects an empty link also proves
// that the view set the field.
std::string Text(const value& v, const std::string& key) {
  // The field is held in a local because s points into it; the same goes for the number, list and
  // flag helpers below.
  const value f = Field(v, key);
  const std::string* s = f.if_string();
  return s ? *s : "<not text>";
}
// Gives -1 for a field that is missing or no integer, which keeps it apart from a real count of 0.
long long Number(const value& v, const std::string& key) {
  const value f = Field(v, key);
  const auto* n = f.if_int();
  return n ? *n : -1;
}
// A missing list comes back empty, so a loop over it just does nothing. Tests that index the
// result therefore assert its size first.
platform::tmpl::list List(const value& v, const std::string& key) {
  const value f = Field(v, key);
  const auto* l = f.if_list();
  return l ? *l : platform::tmpl::list{};
}
// False also stands for a missing flag.
bool Flag(const value& v, const std::string& key) {
  const value f = Field(v, key);
  const auto* b = f.if_bool();
  return b && *b;
}

// Pieces of marked text as "plain [marked] plain"; the text itself when nothing is marked.
std::string Marked(const value& pieces, const std::string& text) {
  if (pieces.is_null()) return text;
  std::string out;
  for (const auto& piece : *pieces.if_list()) {
    // Each piece is plain text followed by the mark after it, and the last mark may be empty: "Tom
    // " with "&", then " Jerry" with nothing, gives "Tom [&] Jerry".
    out += Text(piece, "Plain");
    if (const std::string marked = Text(piece, "Mark"); !marked.empty()) out += "[" + marked + "]";
  }
  return out;
}

template <class T>
T Named(std::string id, std::string name, std::string short_description = "") {
  T r;
  r.ID = std::move(id);
  r.Name = std::move(name);
  r.ShortDescription = std::move(short_description);
  return r;
}

swagger::ModelsDataModel Data(std::string id, std::string name, std::string dtype,
                              std::vector<std::string> protocols) {
  auto r = Named<swagger::ModelsDataModel>(std::move(id), std::move(name));
  r.Dtype = std::move(dtype);
  r.Protocol = std::move(protocols);
  return r;
}

// A price of 0 means that none is given, and gpus of 0 leaves the execution requirements unset.
swagger::ModelsComputingModel Computing(std::string id, std::string name, std::string owner,
                                        std::string license, int price, int gpus) {
  auto r = Named<swagger::ModelsComputingModel>(std::move(id), std::move(name));
  r.Owner = std::move(owner);
  r.License = std::move(license);
  r.Price = price;
  // The GPU facet still counts a unit without requirements, as "no": in Answer() c1 with 2 GPUs is
  // a "yes", c2 and c3 are the two "no".
  if (gpus > 0) {
    r.ExecutionRequirements.emplace();
    r.ExecutionRequirements->Gpus = gpus;
  }
  return r;
}

// data 3 (csv 2, netcdf 1; http 2, ftp 2), computing 3 (UniA 2, UniB 1; GPL 2, MIT 1; GPUs 1),
// datacenter 1 (UniA, GPUs), storage 2 (NDC, SDC).
value Answer() {
  swagger::ModelsSearchResult r;
  r.Data = {Data("d1", "Ocean temperatures", "csv", {"http", "ftp"}),
            Data("d2", "air quality", "csv", {"http"}), Data("d3", "Soil", "netcdf", {"ftp"})};
  // Ids, names and prices run in different orders (30, 10, 20), so no sort can pass by accident
  // with the order of another. The many expected lists below rest on these records; changing one
  // means recounting them.
  r.Computing = {Computing("c1", "Aligner", "UniA", "MIT", 30, 2),
                 Computing("c2", "blaster", "UniB", "GPL", 10, 0),
                 Computing("c3", "Cruncher", "UniA", "GPL", 20, 0)};
  auto dc = Named<swagger::ModelsDatacenterModel>("dc1", "North");
  dc.Owner = "UniA";
  dc.BookingPrice = 100;
  dc.Gpu = {swagger::ModelsDatacenterGpuModel{}};
  r.Datacenter = {dc};
  auto s1 = Named<swagger::ModelsStorageModel>("s1", "Cold");
  s1.DCacronym = "NDC";
  s1.BookingPrice = 5;
  auto s2 = Named<swagger::ModelsStorageModel>("s2", "Warm");
  s2.DCacronym = "SDC";
  s2.BookingPrice = 7;
  r.Storage = {s1, s2};
  return portal::RecordValue(std::move(r));
}

// facet key -> value -> count, as the view lists them.
using Counts = std::map<std::string, std::map<std::string, long long>>;
// Joins the values shown at once with those under "More", so a comparison covers the whole facet
// wherever a value is listed.
Counts FacetCounts(const value& view) {
  Counts out;
  for (const auto& facet : List(view, "Facets")) {
    // The entry is made before any value is read, so a facet listed without values still shows up
    // here and fails a comparison that doesn't name it.
    auto& values = out[Text(facet, "Key")];
    for (const char* part : {"Values", "More"})
      for (const auto& v : List(facet, part)) values[Text(v, "Value")] = Number(v, "Count");
  }
  return out;
}

// Prepared as a portal prepares them, for the pages that receive the same answer.
search::PreparedAnswers answers;

// The tests share one store of prepared answers, yet don't disturb each other: each Answer()
// decodes records of its own, and those are prepared for themselves. Callers often pass a
// temporary, so the view is read after that value is gone.
value ViewOf(const value& found, const platform::http::param_list& query) {
  return search::SearchView(found, query, answers);
}

// Lists the hits of the current page only. That is the whole result for Answer(), whose 9 records
// fit on one page of 20.
std::vector<std::string> HitIds(const value& view) {
  std::vector<std::string> out;
  for (const auto& hit : List(view, "Hits")) out.push_back(Text(hit, "ID"));
  return out;
}

// An empty search word lists everything. Counts are of records for each value, so a facet's counts
// need not add up to 9: UniA's 3 are c1, c3 and dc1, the two protocols share three data sets, and
// data sets and storage have no GPU value at all.
TEST(SearchView, CountsEveryFacetOverTheWholeAnswer) {
  const value view = ViewOf(Answer(), {{"q", ""}});
  EXPECT_EQ(Number(view, "Total"), 9);
  EXPECT_EQ(FacetCounts(view),
            (Counts{{"kind", {{"data", 3}, {"computing", 3}, {"datacenter", 1}, {"storage", 2}}},
                    {"owner", {{"UniA", 3}, {"UniB", 1}}},
                    {"license", {{"GPL", 2}, {"MIT", 1}}},
                    {"dtype", {{"csv", 2}, {"netcdf", 1}}},
                    {"protocol", {{"http", 2}, {"ftp", 2}}},
                    {"datacenter", {{"NDC", 1}, {"SDC", 1}}},
                    {"gpu", {{"yes", 2}, {"no", 2}}}}));
  // The most frequent first, then by value; labels from the kinds.
  const auto kinds = List(List(view, "Facets")[0], "Values");
  // Must hold before the indexing below. Computing and data both count 3, so their values decide
  // and "computing" comes first; storage with 2 follows, and the datacenter with 1 is last, at
  // index 3.
  ASSERT_EQ(kinds.size(), 4u);
  EXPECT_EQ(Text(kinds[0], "Label"), "Computing units");
  EXPECT_EQ(Text(kinds[1], "Label"), "Data sets");
  EXPECT_EQ(Text(kinds[3], "Label"), "Datacenters");
}

// A facet's counts apply the choices made in the other facets but not its own, so they tell what
// choosing another of its values would bring. With owner UniA and licence GPL the owners are
// counted among the GPL units, c2 and c3, giving UniB 1 and UniA 1, while the licences are counted
// among UniA's records, giving MIT 1 and GPL 1. Only c3 meets both.
TEST(SearchView, OrWithinAFacetAndAcrossFacetsWithDrillDownCounts) {
  struct Case {
    std::string what;
    param_list query;
    std::vector<std::string> hits;
    Counts counts;  // only the facets named
  };
  // For storage and UniB together, the kinds are counted among UniB's records, which is c2 alone:
  // computing 1, and storage 0 because it is chosen. The owners are counted among the storage
  // records, which have none, so just the chosen UniB is left at 0.
  const std::vector<Case> cases = {
      {"one kind",
       {{"kind", "computing"}},
       {"c1", "c2", "c3"},
       {{"kind", {{"data", 3}, {"computing", 3}, {"datacenter", 1}, {"storage", 2}}},
        {"owner", {{"UniA", 2}, {"UniB", 1}}},
        {"gpu", {{"yes", 1}, {"no", 2}}}}},
      {"two owners combine with OR",
       {{"owner", "UniA"}, {"owner", "UniB"}},
       {"c1", "c2", "c3", "dc1"},
       {{"owner", {{"UniA", 3}, {"UniB", 1}}}, {"kind", {{"computing", 3}, {"datacenter", 1}}}}},
      {"owner and licence combine with AND",
       {{"owner", "UniA"}, {"license", "GPL"}},
       {"c3"},
       {{"owner", {{"UniA", 1}, {"UniB", 1}}}, {"license", {{"GPL", 1}, {"MIT", 1}}}}},
      {"a chosen value keeps showing at zero",
       {{"kind", "storage"}, {"owner", "UniB"}},
       {},
       {{"owner", {{"UniB", 0}}}, {"kind", {{"computing", 1}, {"storage", 0}}}}},
      {"a multi-valued field counts once per value",
       {{"protocol", "ftp"}},
       {"d1", "d3"},
       {{"protocol", {{"http", 2}, {"ftp", 2}}}, {"dtype", {{"csv", 1}, {"netcdf", 1}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const value view = ViewOf(Answer(), c.query);
    EXPECT_EQ(HitIds(view), c.hits);
    EXPECT_EQ(Number(view, "Total"), static_cast<long long>(c.hits.size()));
    const Counts counts = FacetCounts(view);
    // Facets that a row does not name go unchecked, but a named one must match in full. An
    // unchosen value that has dropped to zero must therefore be gone: the row with two owners
    // would fail if data or storage were still listed under kind.
    for (const auto& [facet, values] : c.counts) {
      auto found = counts.find(facet);
      // Asserted, not just expected, because the next line reads through the iterator.
      ASSERT_NE(found, counts.end()) << facet;
      EXPECT_EQ(found->second, values) << facet;
    }
  }
}

TEST(SearchView, SortsByRelevanceNameAndPrice) {
  struct Case {
    std::string sort;
    std::vector<std::string> hits;
  };
  // Names compare without case: "air quality" (d2) comes before "Aligner" (c1), and "blaster"
  // before "Cold". The price order takes booking prices together with the prices of computing
  // units: 5, 7, 10, 20, 30, 100.
  const std::vector<Case> cases = {
      {"", {"d1", "d2", "d3", "c1", "c2", "c3", "dc1", "s1", "s2"}},
      {"relevance", {"d1", "d2", "d3", "c1", "c2", "c3", "dc1", "s1", "s2"}},
      {"name", {"d2", "c1", "c2", "s1", "c3", "dc1", "d1", "d3", "s2"}},
      {"name_desc", {"s2", "d3", "d1", "dc1", "c3", "s1", "c2", "c1", "d2"}},
      // Data sets have no price: they come last, in their order.
      {"price", {"s1", "s2", "c2", "c3", "c1", "dc1", "d1", "d2", "d3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    EXPECT_EQ(HitIds(ViewOf(Answer(), {{"sort", c.sort}})), c.hits);
  }
}

TEST(SearchView, UnknownParametersAndValuesAreIgnored) {
  // The hits of an empty query are the measure: an unknown value such as kind "robot" must drop
  // out of the filter, where taking it literally would leave no hits. It gets no chip either, and
  // with nothing chosen there is nothing to clear.
  const auto plain = HitIds(ViewOf(Answer(), {}));
  const value view = ViewOf(Answer(), {{"kind", "robot"},
                                       {"owner", "Nobody"},
                                       {"gpu", "maybe"},
                                       {"sort", "weird"},
                                       {"page", "abc"},
                                       {"per_page", "-3"},
                                       {"colour", "red"}});
  EXPECT_EQ(HitIds(view), plain);
  EXPECT_TRUE(List(view, "Chips").empty());
  EXPECT_EQ(Text(view, "ClearHref"), "");
  EXPECT_EQ(Number(view, "Page"), 1);
}

// n data sets named "Set 01", "Set 02", ...
value ManyDataSets(int n) {
  swagger::ModelsSearchResult r;
  for (int i = 1; i <= n; ++i) {
    // Numbers below 10 get a leading zero, so up to 99 the order by name is also the order by
    // number.
    std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    r.Data.push_back(Data("d" + number, "Set " + number, "csv", {}));
  }
  return portal::RecordValue(std::move(r));
}

TEST(SearchView, PagesAreBoundedAndPerPageFallsBackTo20) {
  struct Case {
    param_list query;
    // From and To count from 1 and include both ends, so page 3 of 45 records runs from 41 to 45
    // and holds 45 - 41 + 1 = 5 hits.
    long long page, pages, from, to;
    std::string first_hit;
  };
  // At 20 a page 45 records make 3 pages, at 10 they make 5, and at 50 or 100 one. A page past the
  // end becomes the last one and page 0 the first, so page 2 at 100 a page turns into page 1. A
  // page size of 7 is not on offer and counts as 20.
  const std::vector<Case> cases = {
      {{}, 1, 3, 1, 20, "d01"},
      {{{"page", "2"}}, 2, 3, 21, 40, "d21"},
      {{{"page", "3"}}, 3, 3, 41, 45, "d41"},
      {{{"page", "99"}}, 3, 3, 41, 45, "d41"},
      {{{"page", "0"}}, 1, 3, 1, 20, "d01"},
      {{{"per_page", "7"}}, 1, 3, 1, 20, "d01"},
      {{{"per_page", "10"}, {"page", "5"}}, 5, 5, 41, 45, "d41"},
      {{{"per_page", "50"}}, 1, 1, 1, 45, "d01"},
      {{{"per_page", "100"}, {"page", "2"}}, 1, 1, 1, 45, "d01"},
  };
  for (const auto& c : cases) {
    const value view = ViewOf(ManyDataSets(45), c.query);
    SCOPED_TRACE(Text(view, "To"));
    EXPECT_EQ(Number(view, "Page"), c.page);
    EXPECT_EQ(Number(view, "Pages"), c.pages);
    EXPECT_EQ(Number(view, "From"), c.from);
    EXPECT_EQ(Number(view, "To"), c.to);
    // front() below needs at least one hit.
    ASSERT_FALSE(List(view, "Hits").empty());
    EXPECT_EQ(HitIds(view).front(), c.first_hit);
    EXPECT_EQ(static_cast<long long>(List(view, "Hits").size()), c.to - c.from + 1);
  }
}

TEST(SearchView, TotalsAreWrittenWithThousandsSeparators) {
  // The text gives the size of the whole result, not of the page, which holds 20 hits at most
  // here.
  EXPECT_EQ(Text(ViewOf(ManyDataSets(45), {}), "TotalText"), "45");
  EXPECT_EQ(Text(ViewOf(ManyDataSets(999), {}), "TotalText"), "999");
  EXPECT_EQ(Text(ViewOf(ManyDataSets(1234), {}), "TotalText"), "1,234");
}

TEST(SearchView, PagerLinksKeepTheStateAndMarkTheCurrentPage) {
  // The current page is 2 of 3, so First and Previous both lead to page 1 and Next and Last both
  // to page 3. Links to page 1 leave the page parameter out. The search word, the filter and the
  // sort go along in each link, with a blank written as "+".
  const value view =
      ViewOf(ManyDataSets(45), {{"q", "set 0"}, {"dtype", "csv"}, {"sort", "name"}, {"page", "2"}});
  const value pager = Field(view, "Pager");
  EXPECT_EQ(Text(pager, "First"), "/search?q=set+0&dtype=csv&sort=name");
  EXPECT_EQ(Text(pager, "Previous"), "/search?q=set+0&dtype=csv&sort=name");
  EXPECT_EQ(Text(pager, "Next"), "/search?q=set+0&dtype=csv&sort=name&page=3");
  EXPECT_EQ(Text(pager, "Last"), "/search?q=set+0&dtype=csv&sort=name&page=3");
  std::vector<std::pair<long long, bool>> numbers;
  for (const auto& n : List(pager, "Numbers"))
    numbers.emplace_back(Number(n, "Number"), Flag(n, "Current"));
  EXPECT_EQ(numbers, (std::vector<std::pair<long long, bool>>{{1, false}, {2, true}, {3, false}}));

  // On the first page First and Previous are present but empty, as there is nowhere to go back to.
  // Next carries "q=" even though the query had no search word.
  const value first = ViewOf(ManyDataSets(45), {});
  EXPECT_EQ(Text(Field(first, "Pager"), "First"), "");
  EXPECT_EQ(Text(Field(first, "Pager"), "Previous"), "");
  EXPECT_EQ(Text(Field(first, "Pager"), "Next"), "/search?q=&page=2");
}

TEST(SearchView, FacetLinksToggleValuesAndChipsRemoveThem) {
  // The query names the owner before the kind and asks for page 2. Links put the kind first and
  // drop the page. A chosen value's link removes it, so UniA's keeps just the kind, while UniB's
  // adds itself beside UniA.
  const value view =
      ViewOf(Answer(), {{"q", "a&b"}, {"owner", "UniA"}, {"kind", "computing"}, {"page", "2"}});
  std::map<std::string, std::string> owner_links;
  for (const auto& facet : List(view, "Facets"))
    if (Text(facet, "Key") == "owner")
      for (const auto& v : List(facet, "Values")) owner_links[Text(v, "Value")] = Text(v, "Href");
  // Facets keep their fixed order in links; the page starts again.
  EXPECT_EQ(owner_links, (std::map<std::string, std::string>{
                             {"UniA", "/search?q=a%26b&kind=computing"},
                             {"UniB", "/search?q=a%26b&kind=computing&owner=UniA&owner=UniB"}}));
  // Chips come in the order of the facets and not of the query: the kind first, then the owner.
  // Each link takes away its own choice and keeps the other; ClearHref takes away both and keeps
  // the search word.
  std::vector<std::string> chips;
  for (const auto& chip : List(view, "Chips"))
    chips.push_back(Text(chip, "Facet") + ": " + Text(chip, "Label") + " -> " + Text(chip, "Href"));
  EXPECT_EQ(chips, (std::vector<std::string>{"Type: Computing units -> /search?q=a%26b&owner=UniA",
                                             "Owner: UniA -> /search?q=a%26b&kind=computing"}));
  EXPECT_EQ(Text(view, "ClearHref"), "/search?q=a%26b");
}

TEST(SearchView, ShowsTenValuesAndTheRestUnderShowAll) {
  swagger::ModelsSearchResult r;
  // Owner number i gets i + 1 records, from "Owner A" with 1 to "Owner L" with 12, so there are no
  // ties. The ten most frequent, L down to C, are shown, and B and A go under "More". Choosing A
  // does not thin out its own facet, and since A would be hidden there, that part has to start
  // open.
  for (int i = 0; i < 12; ++i)
    for (int copies = 0; copies <= i; ++copies)
      r.Computing.push_back(Computing("c" + std::to_string(i) + "-" + std::to_string(copies), "C",
                                      "Owner " + std::string(1, static_cast<char>('A' + i)), "", 0,
                                      0));
  const value view = ViewOf(portal::RecordValue(std::move(r)), {{"owner", "Owner A"}});
  value owners;
  for (const auto& facet : List(view, "Facets"))
    if (Text(facet, "Key") == "owner") owners = facet;
  // Catches an answer without the owner facet before its lists are read.
  ASSERT_FALSE(owners.is_null());
  const auto shown = List(owners, "Values");
  const auto more = List(owners, "More");
  ASSERT_EQ(shown.size(), 10u);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(Text(shown[0], "Value"), "Owner L");  // 12 records
  EXPECT_EQ(Text(more[1], "Value"), "Owner A");   // 1 record, and chosen
  EXPECT_TRUE(Flag(owners, "MoreOpen"));
}

TEST(SearchView, HitsLinkToTheirDetailsWithEscapedIdsAndMarkTheWords) {
  swagger::ModelsSearchResult r;
  r.Data = {Named<swagger::ModelsDataModel>("a b+c/d%e\xc3\xa9", "Tom & Jerry",
                                            "Big <data> & more data")};
  // The search holds two words, "data" and "&", which are looked for separately and marked
  // wherever they occur.
  const value view = ViewOf(portal::RecordValue(std::move(r)), {{"q", "DATA &"}});
  ASSERT_EQ(List(view, "Hits").size(), 1u);
  const value hit = List(view, "Hits")[0];
  // In a path a blank becomes %20 and "+", "/", "%" and the bytes of "é" are escaped, so the slash
  // in the id can't start a new path segment. The query of Self follows other rules: there a blank
  // is "+".
  EXPECT_EQ(Text(hit, "Path"), "/details/data/a%20b%2Bc%2Fd%25e%C3%A9");
  EXPECT_EQ(Text(view, "Self"), "/search?q=DATA+%26");
  // The view hands out the text as the record has it, with "<" and "&" unescaped.
  EXPECT_EQ(Text(hit, "Short"), "Big <data> & more data");
  // The "?" would show up if there were no marks, so a hit that was left unmarked fails here
  // instead of passing with its plain text.
  EXPECT_EQ(Marked(Field(hit, "ShortMarks"), "?"), "Big <[data]> [&] more [data]");
  EXPECT_EQ(Text(hit, "Name"), "Tom & Jerry");
  EXPECT_EQ(Marked(Field(hit, "NameMarks"), "?"), "Tom [&] Jerry");
}

// An answer keeps the marks of a few words; a page searching for another marks its own hits.
TEST(SearchView, MarksTheWordsWhenTheAnswerKeepsNoMoreMarks) {
  // Kept in a variable because the view has to receive the same records: another call of Answer()
  // would be prepared separately, with its list of kept words still empty.
  const value found = Answer();
  const auto answer = answers.For(found);  // the one the view prepares
  // Eight words fill what the answer keeps. The assertion after this proves that it gives no marks
  // for the ninth search, so the names marked below can only come from the view's own marking.
  for (const char* word : {"a", "b", "c", "d", "e", "f", "g", "h"}) answer->marks(word);
  ASSERT_EQ(answer->marks("ocean air"), nullptr);
  const value view = ViewOf(found, {{"q", "ocean air"}});
  std::vector<std::string> names;
  for (const value& hit : List(view, "Hits"))
    names.push_back(Marked(Field(hit, "NameMarks"), Text(hit, "Name")));
  EXPECT_EQ(names,
            (std::vector<std::string>{"[Ocean] temperatures", "[air] quality", "Soil", "Aligner",
                                      "blaster", "Cruncher", "North", "Cold", "Warm"}));
}

TEST(MarkedText, MarksEveryWordIgnoringCaseAndJoinsOverlaps) {
  struct Case {
    std::string text, word, marked;
  };
  // In "banana" the word "ana" matches at 1 to 3 and again at 3 to 5; they share a letter and
  // become the one mark "anana". The words "an" and "na" reach the same mark together, so joining
  // works across different words too.
  const std::vector<Case> cases = {
      {"Sea temperatures", "sea TEMP", "[Sea] [temp]eratures"},
      {"two words", "  TWO\twords\n ", "[two] [words]"},  // words between white space
      {"a<b>&c", "<b>&", "a[<b>&]c"},
      {"banana", "ana", "b[anana]"},  // overlapping matches join
      {"banana", "an na", "b[anana]"},
      {"Grüße", "grü", "[Grü]ße"},
      {"nothing here", "zzz", "nothing here"},
      {"word", "", "word"},
      {"", "word", ""},
      // Texts of 16 bytes and more are scanned 16 at a time: matches at the start, across the
      // boundary of two such blocks, at the very end, and a first byte that begins no match.
      {"Ocean Current Forecaster #2", "FORECASTER", "Ocean Current [Forecaster] #2"},
      {"0123456789abcdeFORECASTER", "forecaster", "0123456789abcde[FORECASTER]"},
      {"forecast fore fOrEcAsTeR and more text", "forecaster",
       "forecast fore [fOrEcAsTeR] and more text"},
      {"fffffffffffffffffffffffffffffffff", "fff", "[fffffffffffffffffffffffffffffffff]"},
      {"long text that ends on the word ocean", "ocean", "long text that ends on the word [ocean]"},
      {"long text that ends on the word ocea", "ocean", "long text that ends on the word ocea"},
      // Only letters match in either case: "`" is not "@" with the case bit.
      {"`x and `x and `x and more text", "@x", "`x and `x and `x and more text"},
      {"an @x in a text of some length", "@X", "an [@x] in a text of some length"},
      // Long words: capitals anywhere, a miss in the last byte, and bytes one case bit apart
      // that are no letters ('[' and '{').
      {"The HYDROLOGICAL survey", "hydrological", "The [HYDROLOGICAL] survey"},
      {"hydrologicaX, HydroLogical", "hydrological", "hydrologicaX, [HydroLogical]"},
      {"x{{{{{{{{{ and x[[[[[[[[[", "X[[[[[[[[[", "x{{{{{{{{{ and [x[[[[[[[[[]"},
      {"ÉLÉPHANTS! and éléphants!", "éléphants!", "[ÉLÉPHANTS!] and [éléphants!]"},
      // Case and accents fold the Unicode way, and whole characters are marked: accented and
      // capitalised words, "İ", "ß" (as "ss"), combining accents (marked with their letter),
      // Greek final sigma.
      {"Océan Atlantique", "ocean", "[Océan] Atlantique"},
      {"Ocean currents", "OCÉAN", "[Ocean] currents"},
      {"OCÉAN", "océan", "[OCÉAN]"},
      {"Oce\u0301an data", "océan", "[Oce\u0301an] data"},
      {"Océan", "oce\u0301an", "[Océan]"},
      {"İstanbul port", "istanbul", "[İstanbul] port"},
      {"istanbul", "İSTANBUL", "[istanbul]"},
      {"Straße 5", "strasse", "[Straße] 5"},
      {"STRASSE", "straße", "[STRASSE]"},
      {"Maß", "s", "Ma[ß]"},
      {"ΣΊΣΥΦΟΣ", "σίσυφος", "[ΣΊΣΥΦΟΣ]"},
      {"Ærø", "ÆRØ", "[Ærø]"},
      {"café", "\u0301", "café"},  // accents alone are no word
      // Sixteen words mark, the seventeenth does not; a word repeated in any case counts once.
      {"p, q", "b c d e f g h i j k l m n o p q", "[p], [q]"},
      {"p, q", "a b c d e f g h i j k l m n o p q", "[p], q"},
      {"p, q", "a A a a a a a a a a a a a a a a a a a a q", "p, [q]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.word);
    auto pieces = std::make_shared<std::vector<search::MarkedPiece>>();
    search::SearchWords(c.word).Mark(c.text, *pieces);
    // A text without a match yields no pieces at all, not one plain piece. That is how the rest of
    // the view tells unmarked text.
    EXPECT_EQ(pieces->empty(), c.marked.find('[') == std::string::npos);
    // Without pieces a null value is passed, and Marked then answers with the text itself, which
    // is what the rows without brackets expect.
    const value listed =
        pieces->empty() ? value() : platform::tmpl::make_record_list(pieces, *pieces);
    EXPECT_EQ(Marked(listed, c.text), c.marked);
  }
}

TEST(SearchView, SortsNamesByUnicodeCollation) {
  // "elan", "Élan" and "Eland" show the levels: the accent counts only when the letters are equal,
  // so "Élan" comes right after "elan" and before the longer "Eland". The input is out of order,
  // and sorting by bytes would put "apple" after "Zebra".
  swagger::ModelsSearchResult r;
  int n = 0;
  for (const char* name :
       {"Zebra", "Ölkanne", "apple", "İzmir", "Oslo", "Élan", "Ångström", "elan", "Eland"})
    r.Data.push_back(Data("d" + std::to_string(++n), name, "", {}));
  std::vector<std::string> names;
  for (const auto& hit :
       List(ViewOf(portal::RecordValue(std::move(r)), {{"sort", "name"}}), "Hits"))
    names.push_back(Text(hit, "Name"));
  // Accented letters beside their base letters, not after "z"; case alone ties, which keeps
  // the catalog's order.
  EXPECT_EQ(names, (std::vector<std::string>{"Ångström", "apple", "elan", "Élan", "Eland", "İzmir",
                                             "Ölkanne", "Oslo", "Zebra"}));
}

// A card's facts as an English page shows them; empty without any.
std::string Facts(const value& hit) {
  // Three results besides a line: "" when the card has no facts, "<not facts>" when the field
  // holds something else, and "<no line>" when the answer gives no line for this language.
  const auto* facts = Field(hit, "Facts").as<search::HitFacts>();
  if (!facts) return Field(hit, "Facts").is_null() ? "" : "<not facts>";
  // The field holds an answer and a hit's index, not a finished text; the line is asked for here
  // in the source language.
  const std::string* line = facts->answer->facts_line(facts->hit, pages::SourceLanguage());
  return line ? *line : "<no line>";
}

TEST(SearchView, CardsShowTheFactsOfEachKind) {
  swagger::ModelsSearchResult r;
  r.Data = {Data("d1", "Floats", "netcdf", {"https", "opendap"}), Data("d2", "Bare", "", {})};
  auto c = Computing("c1", "Forecaster", "Nordsee Marine Institute", "GPL-3.0", 120, 2);
  // The requirements exist here because Computing was given 2 GPUs. With 0 they would be unset and
  // must not be reached through.
  c.ExecutionRequirements->Cpus = 32;
  r.Computing = {c, Computing("c2", "Free", "", "", 0, 0)};
  auto dc = Named<swagger::ModelsDatacenterModel>("dc1", "Nordlicht");
  dc.Owner = "Nordlicht Climate Institute";
  dc.Acronym = "NCH";
  dc.BookingPrice = 3200000000;
  swagger::ModelsDatacenterGpuModel gpu;
  gpu.Model = "NVIDIA H100";
  // Two entries of the same model are shown as one fact with a count, "2 × NVIDIA H100".
  dc.Gpu = {gpu, gpu};
  r.Datacenter = {dc};
  auto s = Named<swagger::ModelsStorageModel>("s1", "Scratch");
  s.Size = 1536;
  s.DCacronym = "NCH";
  s.BookingPrice = 900;
  r.Storage = {s};
  std::map<std::string, std::string> facts;
  for (const auto& hit : List(ViewOf(portal::RecordValue(std::move(r)), {}), "Hits"))
    facts[Text(hit, "ID")] = Facts(hit);
  // Facts without a value are left out and the rest joined with a dot, so d2 has none at all. A
  // computing unit is the exception for its price: c2 without one says "not given". Amounts are in
  // cents and sizes in GiB, so 120 shows as €1.20 and 1536 as 1.5 TiB.
  EXPECT_EQ(facts,
            (std::map<std::string, std::string>{
                {"d1", "Format: netcdf · Protocols: https, opendap"},
                {"d2", ""},
                {"c1",
                 "Owner: Nordsee Marine Institute · Licence: GPL-3.0 · Cores: 32 · GPUs: 2 · "
                 "Price: €1.20"},
                {"c2", "Price: not given"},
                {"dc1",
                 "Site: Nordlicht Climate Institute (NCH) · GPUs: 2 × NVIDIA H100 · Booking "
                 "price: €32,000,000.00"},
                {"s1", "Size: 1.5 TiB · Datacenter: NCH · Booking price: €9.00"}}));
}

// Keeps the order in which the choices are offered, which the test compares as well.
std::vector<std::string> SortLabels(const value& view) {
  std::vector<std::string> out;
  for (const auto& sort : List(Field(view, "Choices"), "Sorts")) out.push_back(Text(sort, "Label"));
  return out;
}

TEST(SearchView, PriceSortIsOfferedOnlyOverPricesAndPutsTheUnpricedLast) {
  const std::vector<std::string> all{"Relevance", "Name A–Z", "Name Z–A", "Price low–high"};
  const std::vector<std::string> without_price{"Relevance", "Name A–Z", "Name Z–A"};
  EXPECT_EQ(SortLabels(ViewOf(Answer(), {})), all);
  // Only data sets listed: nothing to sort by price, and a price link falls back to relevance.
  const value data_only = ViewOf(Answer(), {{"kind", "data"}, {"sort", "price"}});
  // The whole answer does hold prices, so the choice goes away because of the hits that are left
  // after filtering, not because of what the catalog sent.
  EXPECT_EQ(SortLabels(data_only), without_price);
  EXPECT_EQ(Text(data_only, "Sort"), "relevance");
  EXPECT_EQ(HitIds(data_only), (std::vector<std::string>{"d1", "d2", "d3"}));
  EXPECT_EQ(SortLabels(ViewOf(ManyDataSets(3), {})), without_price);

  // A price of 0 is none: it comes after every price, with the data sets, in the catalog's order.
  swagger::ModelsSearchResult r;
  r.Data = {Data("d1", "Set", "csv", {})};
  // The dear unit is listed before the cheap one, so the price order has to move them. c0 also
  // ends up behind d1, as both lack a price and data comes first in the catalog's order.
  r.Computing = {Computing("c0", "Unpriced", "", "", 0, 0), Computing("c9", "Dear", "", "", 900, 0),
                 Computing("c1", "Cheap", "", "", 100, 0)};
  const value view = ViewOf(portal::RecordValue(std::move(r)), {{"sort", "price"}});
  EXPECT_EQ(HitIds(view), (std::vector<std::string>{"c1", "c9", "d1", "c0"}));
  std::vector<std::string> prices;
  for (const auto& hit : List(view, "Hits")) prices.push_back(Facts(hit));
  EXPECT_EQ(prices, (std::vector<std::string>{"Price: €1.00", "Price: €9.00", "Format: csv",
                                              "Price: not given"}));
}

TEST(SearchView, DatacenterValuesAreLabelledWithTheDatacentersName) {
  swagger::ModelsSearchResult r;
  // NCH belongs to one datacenter and TWO to two of them; FAR, among the storage records below,
  // belongs to none.
  for (const auto& [id, acronym] : {std::pair{"dc1", "NCH"}, {"dc2", "TWO"}, {"dc3", "TWO"}}) {
    auto dc = Named<swagger::ModelsDatacenterModel>(id, std::string("Hall ") + id);
    dc.Acronym = acronym;
    r.Datacenter.push_back(dc);
  }
  // The facet's values come from these storage records and the names in its labels from the
  // datacenters above, matched by acronym. Choosing NCH in the query leaves TWO and FAR listed,
  // since a facet's own choice does not narrow it.
  for (const char* acronym : {"NCH", "TWO", "FAR"}) {
    auto s = Named<swagger::ModelsStorageModel>(std::string("s-") + acronym, "Store");
    s.DCacronym = acronym;
    r.Storage.push_back(s);
  }
  std::map<std::string, std::string> labels;
  const value view = ViewOf(portal::RecordValue(std::move(r)), {{"datacenter", "NCH"}});
  for (const auto& facet : List(view, "Facets"))
    if (Text(facet, "Key") == "datacenter")
      for (const auto& v : List(facet, "Values")) labels[Text(v, "Value")] = Text(v, "Label");
  // The one datacenter of an acronym names it; two, or none in the answer, leave it bare.
  EXPECT_EQ(labels, (std::map<std::string, std::string>{
                        {"NCH", "Hall dc1 (NCH)"}, {"TWO", "TWO"}, {"FAR", "FAR"}}));
  // The chip of the chosen value carries the same label as the facet.
  EXPECT_EQ(Text(List(view, "Chips")[0], "Label"), "Hall dc1 (NCH)");
}

TEST(SearchView, AHitCountsOnceForAValueItsRecordRepeats) {
  swagger::ModelsSearchResult r;
  // d1 names http twice and d2 once. Counting entries would give 3, counting hits gives 2.
  r.Data = {Data("d1", "Twice", "csv", {"http", "http", "ftp"}),
            Data("d2", "Once", "csv", {"http"})};
  const Counts counts = FacetCounts(ViewOf(portal::RecordValue(std::move(r)), {}));
  EXPECT_EQ(counts.at("protocol"), (std::map<std::string, long long>{{"http", 2}, {"ftp", 1}}));
}

// The excerpt of a hit as "Label: plain [marked]" (the label before its translation); empty
// without one.
std::string ExcerptOf(const value& hit) {
  const value excerpt = Field(hit, "Excerpt");
  // Tested first so that a hit without an excerpt gives "" whether or not it has a label.
  if (excerpt.is_null()) return "";
  return Text(hit, "ExcerptLabel") + " " + Marked(excerpt, "?");
}

TEST(SearchView, AHitFoundByAnotherTextShowsItAsAMarkedExcerpt) {
  swagger::ModelsSearchResult r;
  // Neither the name nor the short description of this unit holds "Nordsee", so the owner explains
  // the hit. c2 has the same owner but gets no excerpt, because its name already shows the word.
  auto owner = Computing("c1", "Ocean Current Forecaster", "Nordsee Marine Institute", "", 0, 0);
  owner.ShortDescription = "Seven-day forecasts";
  auto named = Computing("c2", "Nordsee tides", "Nordsee Marine Institute", "", 0, 0);
  auto described = Named<swagger::ModelsDataModel>("d1", "Profiles", "Floats");
  // Long enough to be cut on both sides of the word, which gives the excerpt its leading and
  // trailing "…". The text has "Nordsée" while the search is "NORDSEE", so finding it also needs
  // case and accents to be ignored, and the excerpt keeps the record's own spelling.
  described.Description =
      "Quality-controlled vertical profiles of temperature, salinity and pressure measured by "
      "autonomous floats in the North Atlantic since 2005, with data from the Nordsée shelf and "
      "updated daily as the floats surface and transmit their readings. Older profiles stay in "
      "the archive.";
  r.Computing = {owner, named};
  r.Data = {described};
  std::map<std::string, std::string> excerpts;
  for (const auto& hit :
       List(ViewOf(portal::RecordValue(std::move(r)), {{"q", "NORDSEE"}}), "Hits"))
    excerpts[Text(hit, "ID")] = ExcerptOf(hit);
  EXPECT_EQ(excerpts,
            (std::map<std::string, std::string>{
                {"c1", "Owner: [Nordsee] Marine Institute"},
                {"c2", ""},  // the name holds the word
                {"d1",
                 // Cut at blanks, a little before the word, on both sides.
                 "Description: …since 2005, with data from the [Nordsée] shelf and updated "
                 "daily as the floats surface and transmit their readings. Older…"}}));
}

}  // namespace
