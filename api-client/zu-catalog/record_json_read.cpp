/*
 * Fills a record or a list of records from JSON text by sending events to a json_value_reader.
 * read_json_events does so while the text is being parsed, so *out may be partly filled when an
 * error turns up later. If it reports a repeated field, the caller resets its copy and calls
 * read_json_tree, which parses everything first and replays the tree to a new reader.
 */
#include "api-client/zu-catalog/record_json_read.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "api-client/zu-catalog/json_value_reader.hpp"

namespace swagger::detail {

namespace {

// The parser's handler: joins the parts of keys and strings and hands whole values on.
struct json_event_handler {
  // basic_parser requires these limits of its handler; with those of Boost's own containers, a
  // length fails here where building the tree would fail too.
  static constexpr std::size_t max_object_size = boost::json::object::max_size();
  static constexpr std::size_t max_array_size = boost::json::array::max_size();
  static constexpr std::size_t max_key_size = boost::json::string::max_size();
  static constexpr std::size_t max_string_size = boost::json::string::max_size();

  using string_view = boost::json::string_view;
  using error_code = boost::json::error_code;

  json_value_reader& reader;
  std::string part;

  explicit json_event_handler(json_value_reader& r) : reader(r) {}

  // The result may point into part, so on_key and on_string clear part only after the reader has
  // used it. Pieces "ab" and "c" give "abc".
  std::string_view joined(string_view last) {
    if (part.empty()) return last;
    part.append(last.data(), last.size());
    return part;
  }
  // Nothing is gathered while the reader skips, so a long skipped string is not copied and joined
  // returns just its last piece.
  bool keep_part(string_view s) {
    if (!reader.skipping()) part.append(s.data(), s.size());
    return true;
  }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_object_begin(error_code&) { return reader.on_object_begin(), true; }
  bool on_object_end(std::size_t, error_code&) { return reader.on_end(), true; }
  bool on_array_begin(error_code&) { return reader.on_array_begin(), true; }
  bool on_array_end(std::size_t, error_code&) { return reader.on_end(), true; }
  bool on_key_part(string_view s, std::size_t, error_code&) { return keep_part(s); }
  bool on_key(string_view s, std::size_t, error_code& ec) {
    const bool go_on = reader.on_key(joined(s));
    part.clear();
    // A handler that returns false must set ec. After a repeat this code is not reported, as
    // read_json_events tests repeated() first.
    if (!go_on) ec = boost::json::error::exception;
    return go_on;
  }
  bool on_string_part(string_view s, std::size_t, error_code&) { return keep_part(s); }
  bool on_string(string_view s, std::size_t, error_code&) {
    reader.on_string(joined(s));
    part.clear();
    return true;
  }
  bool on_number_part(string_view, error_code&) { return true; }
  bool on_int64(std::int64_t i, string_view, error_code&) { return reader.on_int64(i), true; }
  bool on_uint64(std::uint64_t u, string_view, error_code&) { return reader.on_uint64(u), true; }
  bool on_double(double d, string_view, error_code&) { return reader.on_double(d), true; }
  bool on_bool(bool b, error_code&) { return reader.on_bool(b), true; }
  bool on_null(error_code&) { return reader.on_null(), true; }
  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }
};

// A parsed tree as the events the parser would have given.
void replay(const boost::json::value& v, json_value_reader& reader) {
  switch (v.kind()) {
    case boost::json::kind::null:
      return reader.on_null();
    case boost::json::kind::bool_:
      return reader.on_bool(v.get_bool());
    case boost::json::kind::int64:
      return reader.on_int64(v.get_int64());
    case boost::json::kind::uint64:
      return reader.on_uint64(v.get_uint64());
    case boost::json::kind::double_:
      return reader.on_double(v.get_double());
    case boost::json::kind::string: {
      const boost::json::string& text = v.get_string();
      return reader.on_string(std::string_view(text.data(), text.size()));
    }
    case boost::json::kind::array:
      reader.on_array_begin();
      for (const auto& e : v.get_array()) replay(e, reader);
      return reader.on_end();
    case boost::json::kind::object:
      reader.on_object_begin();
      for (const auto& member : v.get_object()) {
        // A Boost object holds each spelling of a key once, with its last value: {"a":1,"a":2}
        // replays as a single a of 2. The result is ignored, so the walk goes on to the end.
        reader.on_key(member.key());
        replay(member.value(), reader);
      }
      return reader.on_end();
  }
}

// A member that did not fit sets err but leaves malformed false, so decodeJSON still hands over
// the fields that were filled.
json_read_outcome finished(const json_value_reader& reader) {
  json_read_outcome out;
  if (!reader.failure().empty()) out.err = Error(ErrorKind::BadAnswer, reader.failure());
  return out;
}

json_read_outcome malformed(const boost::json::error_code& ec) {
  json_read_outcome out;
  out.err = Error(ErrorKind::BadAnswer, "json: " + ec.message());
  out.malformed = true;
  return out;
}

}  // namespace

json_read_outcome read_json_events(json_target root, void* out, std::string_view root_label,
                                   std::string_view text) {
  json_value_reader reader(root, out, root_label, true);
  // The options and the trailing-text check of boost::json::parse, so the same texts fail
  // with the same messages.
  boost::json::basic_parser<json_event_handler> parser(boost::json::parse_options{}, reader);
  boost::json::error_code ec;
  // The false says that no more text follows, so a cut-off document is an error. Parsing stops
  // after the first value: for {}x, used is 2 of 3, which becomes extra_data below.
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  // Must come before the test of ec: the stop in on_key sets ec too, and a repeat would be
  // returned as malformed.
  if (reader.repeated()) {
    json_read_outcome again;
    again.repeated = true;
    return again;
  }
  if (!ec && used < text.size()) ec = boost::json::error::extra_data;
  if (ec) return malformed(ec);
  return finished(reader);
}

json_read_outcome read_json_tree(json_target root, void* out, std::string_view root_label,
                                 std::string_view text) {
  boost::json::error_code ec;
  // The tree lives only for this call: one growing arena instead of a heap block per node.
  boost::json::monotonic_resource arena;
  // The nodes of parsed live in arena, so arena is declared first and destroyed last. The reader
  // starts only after a successful parse, so malformed text leaves *out as it was.
  const boost::json::value parsed = boost::json::parse(text, ec, &arena);
  if (ec) return malformed(ec);
  json_value_reader reader(root, out, root_label, false);
  replay(parsed, reader);
  return finished(reader);
}

}  // namespace swagger::detail
