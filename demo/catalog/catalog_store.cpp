/*
 * Loads the demo's resources from a JSON file and answers lookups and word searches from memory.
 * Loading checks the entries, adds the requested copies and builds, per type, parallel lists of
 * records, folded search text and serialized JSON, plus an index from ID to position; position i
 * means the same record in each. Lookups and searches only read these lists. Setting the public
 * URL rewrites records and their JSON, so it belongs between loading and serving.
 */
#include "demo/catalog/catalog_store.hpp"

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fstream>
#include <sstream>

#include "demo/catalog/record_schema.hpp"
#include "platform/text/fold.hpp"

namespace catalog_demo {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;

// A missing key and a value that is not a string both give an empty view, so callers cannot tell
// them apart. The view points into the record and ends when that value is replaced.
std::string_view text_of(const json::object& record, std::string_view key) {
  const json::value* v = record.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view{};
}

std::string search_text(const json::object& record) {
  std::string out;
  auto add = [&out](std::string_view text) {
    out += platform::text::fold(text);
    out += '\0';  // a word never matches across two fields
  };
  // A record named "Big Data" with owner "Ann" contributes "big data" and "ann", each closed by a
  // zero byte. The logo is not among the fields, which is why set_public_url can leave the search
  // text as it is.
  for (std::string_view key : {"ID", "name", "short_description", "description", "type", "owner",
                               "license", "dtype", "acronym", "DCacronym"})
    add(text_of(record, key));
  if (const json::value* protocols = record.if_contains("protocol");
      protocols && protocols->is_array())
    for (const auto& protocol : protocols->get_array())
      if (protocol.is_string()) add(protocol.get_string());
  return out;
}

// The pieces of a search word between white space, folded as the records' texts are (case
// and accents the Unicode way), as the portal marks them.
std::vector<std::string> search_pieces(std::string_view word) {
  std::vector<std::string> out;
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // The word "  Big  DATA " gives "big" and "data": runs of white space count as one separator,
  // and trailing space yields no empty piece. A blank word gives no pieces at all, which matches()
  // takes as matching every record.
  while (i < word.size()) {
    while (i < word.size() && space(word[i])) ++i;
    const std::size_t start = i;
    while (i < word.size() && !space(word[i])) ++i;
    if (i > start) out.push_back(platform::text::fold(word.substr(start, i - start)));
  }
  return out;
}

bool is_url(std::string_view logo) {
  return logo.starts_with("http://") || logo.starts_with("https://");
}

std::optional<std::string> read_file(const fs::path& path) {
  // Binary mode keeps image bytes unchanged on platforms that translate line ends. An empty file
  // gives an empty string rather than nullopt.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return in.bad() ? std::nullopt : std::optional(s.str());
}

bool load_logos(const fs::path& dir, std::map<std::string, logo_file, std::less<>>& out,
                std::string& error) {
  const std::map<std::string, std::string> types{{".svg", "image/svg+xml"}, {".png", "image/png"}};
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The extension is compared exactly, so "a.svg" is loaded and "a.SVG" is skipped like any
    // other file. A record that names a skipped file is later refused by entry_problem.
    auto type = types.find(it->path().extension().string());
    if (!it->is_regular_file() || type == types.end()) continue;
    auto bytes = read_file(it->path());
    if (!bytes) {
      error = "cannot read " + it->path().string();
      return false;
    }
    out[it->path().filename().string()] = logo_file{type->second, std::move(*bytes)};
  }
  // A listing error ends the loop above and is sorted out here. A missing folder is allowed and
  // simply means no logos; other errors, such as a folder that may not be read, fail the load.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// What is wrong with one entry of the data file; empty when nothing is.
std::string entry_problem(resource_type type, const json::value& v,
                          const std::map<std::string, logo_file, std::less<>>& logos,
                          const fs::path& logo_dir) {
  std::string problem;
  if (!v.is_object()) return "expected an object";
  const json::object& record = v.get_object();
  if (!check_record(type, record, problem)) return problem;
  if (text_of(record, "ID").empty()) return "ID: missing or empty";
  // A record may omit its type, because load fills it in from the name of the list it stands in. A
  // type that contradicts the list is refused rather than silently overwritten.
  if (auto t = text_of(record, "type"); !t.empty() && t != type_word(type)) {
    return "type: must be \"" + std::string(type_word(type)) + "\"";
  }
  if (auto logo = text_of(record, "logo");
      !logo.empty() && !is_url(logo) && !logos.contains(logo)) {
    return "logo: no file " + std::string(logo) + " in " + logo_dir.string();
  }
  return {};
}

}  // namespace

std::optional<catalog_store> catalog_store::load(const fs::path& data_file, unsigned replicate,
                                                 std::string& error) {
  auto text = read_file(data_file);
  if (!text) {
    error = "cannot read " + data_file.string();
    return std::nullopt;
  }
  json::error_code ec;
  json::value root = json::parse(*text, ec);
  if (ec || !root.is_object()) {
    error = data_file.string() + ": " + (ec ? ec.message() : "expected a JSON object");
    return std::nullopt;
  }
  catalog_store store;
  // The logos must be loaded before the records, since entry_problem checks each logo name against
  // them.
  if (!load_logos(data_file.parent_path() / "logos", store.logos_, error)) return std::nullopt;
  // The loop over all_types below looks up known names only and would pass over a misspelt list
  // without a word, so unknown names are refused first. A known type that is absent is fine and
  // stays empty.
  for (const auto& member : root.get_object()) {
    if (!parse_type_word(member.key())) {
      error = data_file.string() + ": unknown resource type \"" + std::string(member.key()) + "\"";
      return std::nullopt;
    }
  }
  for (auto type : all_types) {
    const json::value* list = root.get_object().if_contains(type_word(type));
    if (list == nullptr) continue;
    if (!list->is_array()) {
      error = data_file.string() + ": \"" + std::string(type_word(type)) + "\" must be a list";
      return std::nullopt;
    }
    group& g = store.groups_[index_of(type)];
    for (std::size_t i = 0; i < list->get_array().size(); ++i) {
      const json::value& v = list->get_array()[i];
      std::string where =
          data_file.string() + ": " + std::string(type_word(type)) + "[" + std::to_string(i) + "]";
      std::string problem = entry_problem(type, v, store.logos_, data_file.parent_path() / "logos");
      if (!problem.empty()) {
        error = where + ": " + problem;
        return std::nullopt;
      }
      json::object record = v.get_object();
      record["type"] = type_word(type);
      g.records.push_back(std::move(record));
    }
  }
  for (auto type : all_types) {
    group& g = store.groups_[index_of(type)];
    // The count is fixed before copies are appended, so copies are made from originals only. With
    // 2 records and replicate 3, the "-2" pair is added, then the "-3" pair, 6 records in all;
    // replicate 0 or 1 adds nothing.
    std::size_t originals = g.records.size();
    for (unsigned copy = 2; copy <= replicate; ++copy) {
      for (std::size_t i = 0; i < originals; ++i) {
        json::object record = g.records[i];
        record["ID"] = std::string(text_of(record, "ID")) + "-" + std::to_string(copy);
        record["name"] = std::string(text_of(record, "name")) + " #" + std::to_string(copy);
        g.records.push_back(std::move(record));
      }
    }
    // Indexing waits until the copies exist, so a generated ID is checked as well: an original
    // "x-2" beside a copy of "x" fails the load. IDs need to be unique within a type only. The
    // search text is pushed in the same order, which keeps its positions equal to those of the
    // records.
    for (std::size_t i = 0; i < g.records.size(); ++i) {
      std::string id(text_of(g.records[i], "ID"));
      if (!g.by_id.emplace(id, i).second) {
        error = data_file.string() + ": " + std::string(type_word(type)) + " ID \"" + id +
                "\" appears twice";
        return std::nullopt;
      }
      g.search_text.push_back(search_text(g.records[i]));
    }
  }
  store.serialize_records();
  return store;
}

void catalog_store::serialize_records() {
  for (auto& g : groups_) {
    // Clearing first lets this run again after a change to the records without doubling the list.
    // Pointers obtained earlier from find_json do not survive it.
    g.json_text.clear();
    for (const auto& record : g.records) g.json_text.push_back(json::serialize(record));
  }
}

void catalog_store::set_public_url(std::string_view base) {
  for (auto& g : groups_) {
    for (auto& record : g.records) {
      // The view points into the value about to be replaced; the new string is complete before the
      // assignment, so the old text is still there when it is read. Logos that are already URLs
      // stay as they are.
      std::string_view logo = text_of(record, "logo");
      if (!logo.empty() && !is_url(logo))
        record["logo"] = std::string(base) + "/logos/" + std::string(logo);
    }
  }
  // Without this, find_json and search_json would still send the bare file names, as they use the
  // stored text and not the records.
  serialize_records();
}

const json::object* catalog_store::find(resource_type type, std::string_view id) const {
  const group& g = groups_[index_of(type)];
  // The index is keyed by std::string and has no lookup by view, hence the temporary string. The
  // pointer returned refers into the store, so the store must outlive its use.
  auto it = g.by_id.find(std::string(id));
  return it == g.by_id.end() ? nullptr : &g.records[it->second];
}

const std::string* catalog_store::find_json(resource_type type, std::string_view id) const {
  const group& g = groups_[index_of(type)];
  auto it = g.by_id.find(std::string(id));
  return it == g.by_id.end() ? nullptr : &g.json_text[it->second];
}

const logo_file* catalog_store::find_logo(std::string_view file_name) const {
  auto it = logos_.find(file_name);
  return it == logos_.end() ? nullptr : &it->second;
}

std::array<std::vector<std::size_t>, 4> catalog_store::matches(std::string_view word) const {
  const std::vector<std::string> pieces = search_pieces(word);
  std::array<std::vector<std::size_t>, 4> hits;
  for (std::size_t t = 0; t < groups_.size(); ++t) {
    const group& g = groups_[t];
    for (std::size_t i = 0; i < g.records.size(); ++i) {
      const std::string& text = g.search_text[i];
      // Pieces are matched as substrings and may lie in different fields: "dat ann" finds a record
      // named "Data" owned by "Ann". With no pieces all_of is true, so each record is a hit.
      if (std::all_of(pieces.begin(), pieces.end(),
                      [&](const std::string& p) { return text.find(p) != std::string::npos; }))
        hits[t].push_back(i);
    }
  }
  return hits;
}

std::array<std::vector<const json::object*>, 4> catalog_store::search(std::string_view word) const {
  auto found = matches(word);
  std::array<std::vector<const json::object*>, 4> hits;
  for (std::size_t t = 0; t < groups_.size(); ++t) {
    for (std::size_t i : found[t]) hits[t].push_back(&groups_[t].records[i]);
  }
  return hits;
}

std::string catalog_store::search_json(std::string_view word) const {
  auto found = matches(word);
  // The size is an estimate for reserve, with one extra byte per record for its comma. Too low a
  // value would cost a reallocation, not a wrong answer.
  std::size_t size = 64;
  for (std::size_t t = 0; t < groups_.size(); ++t) {
    for (std::size_t i : found[t]) size += groups_[t].json_text[i].size() + 1;
  }
  std::string out;
  out.reserve(size);
  out += '{';
  for (auto type : all_types) {
    // Only the opening brace has been written before the first type, so a length above 1 means a
    // list came before and a comma is due. Types without hits still get an empty list.
    if (out.size() > 1) out += ',';
    out += '"';
    out += type_word(type);
    out += "\":[";
    const group& g = groups_[index_of(type)];
    const auto& list = found[index_of(type)];
    for (std::size_t n = 0; n < list.size(); ++n) {
      if (n > 0) out += ',';
      out += g.json_text[list[n]];
    }
    out += ']';
  }
  out += '}';
  return out;
}

}  // namespace catalog_demo
