/*
 * Makes configuration trees from environment entries and JSON files, and looks keys up across a
 * stack of them. Both sources yield JSON objects, which the caller pushes lowest rank first; a
 * lookup walks the stack in reverse. Nested objects are the common form: a separator in a
 * variable's name and a dot in a key both mean one level down.
 */
#include "platform/conf/layered.hpp"

#include "platform/text/ascii.hpp"

#include <boost/json/stream_parser.hpp>

#include <fstream>
#include <iterator>

namespace platform::conf {
namespace {

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Empty parts are kept: "a__b" split at "_" gives "a", "" and "b". At least one part comes back
// even for an empty text, which the use of path.back() depends on. The parts are views, so the
// text must outlive them.
std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  // An empty separator would be found at position 0 again and again, and the loop below would not
  // end.
  if (sep.empty()) {
    parts.push_back(s);
    return parts;
  }
  for (;;) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) break;
    s.remove_prefix(at + sep.size());
  }
  return parts;
}

}  // namespace

boost::json::object environment_layer(std::string_view prefix, std::string_view separator,
                                      const char* const* environ_entries) {
  std::string full_prefix = text::to_upper(prefix);
  full_prefix.append(separator);

  boost::json::object layer;
  for (auto entry = environ_entries; entry && *entry; ++entry) {
    std::string_view text(*entry);
    if (!text.starts_with(full_prefix)) continue;
    auto eq = text.find('=');
    std::string_view name = trim(text.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1);
    // The first test saw the whole entry; this one makes sure the prefix lies within the trimmed
    // name, so the substr below stays in range.
    if (!name.starts_with(full_prefix)) continue;
    std::string rest = platform::text::to_lower(name.substr(full_prefix.size()));

    // With prefix "ZUSCOUT_" and separator "_", ZUSCOUT__A_B=1 leaves "a_b" here and ends as {"a":
    // {"b": "1"}}.
    auto path = split(rest, separator);
    boost::json::object* node = &layer;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      auto& child = (*node)[path[i]];
      // A plain value in the way gives place to an object: after A=1, an entry A_B=2 leaves only b
      // under a.
      if (!child.is_object()) child = boost::json::object{};
      node = &child.as_object();
    }
    (*node)[path.back()] = boost::json::string(value);
  }
  return layer;
}

std::optional<boost::json::object> read_json_object_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;

  // Only the leading value counts: whatever follows the first complete object is not read.
  boost::json::stream_parser parser;
  boost::system::error_code ec;
  parser.write_some(content.data(), content.size(), ec);
  // A closed object is already done. For input that ends early, such as {"a":1 without its brace,
  // finish sets the error and the file counts as absent.
  if (!ec && !parser.done()) parser.finish(ec);
  if (ec || !parser.done()) return std::nullopt;
  boost::json::value v = parser.release();
  if (!v.is_object()) return std::nullopt;
  return std::move(v.as_object());
}

void layered::push(boost::json::object layer) { layers_.push_back(std::move(layer)); }

const boost::json::value* layered::find(std::string_view key) const {
  auto path = split(key, ".");
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    const boost::json::object* node = &*layer;
    const boost::json::value* found = nullptr;
    for (std::size_t i = 0; i < path.size(); ++i) {
      found = node->if_contains(path[i]);
      if (!found) break;
      if (i + 1 < path.size()) {
        node = found->if_object();
        // A plain value midway means this layer lacks the path, so the search moves on to the
        // layer below.
        if (!node) {
          found = nullptr;
          break;
        }
      }
    }
    // Any value at the end of the path counts, even null, and hides the layers below; text then
    // gives its fallback if that value is not a string.
    if (found) return found;
  }
  return nullptr;
}

std::string layered::text(std::string_view key, std::string_view fallback) const {
  const boost::json::value* v = find(key);
  if (v && v->is_string()) return std::string(v->as_string());
  return std::string(fallback);
}

}  // namespace platform::conf
