// Runs the rows of Go's template test tables (JSON from go_table_rows.go) through the engine.
// A row passes, or is one the engine refuses by design (listed in SECURITY.md), or is a stated
// difference (listed in docs/design/templates.md); any other row fails the run, and so does a
// listed row that passes or that no table has.
//
//   go_tables_driver ROWS.json SECURITY.md docs/design/templates.md

#include <boost/json.hpp>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/tmpl/engine.hpp"
#include "platform/web/html.hpp"

namespace {

namespace tmpl = platform::tmpl;
namespace json = boost::json;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("can't read ") + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs of white space as one space: a code span may be broken across lines.
std::string one_space(std::string_view s) {
  std::string out;
  for (char c : s) {
    bool space = c == ' ' || c == '\n' || c == '\t';
    if (!space)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

// The row ids (`table: name`) written in code spans in the section of a document under the
// heading `section`, up to the next heading of the same or a higher level.
std::set<std::string> listed_rows(const std::string& doc, const std::string& section) {
  std::size_t start = doc.find("\n" + section + "\n");
  if (start == std::string::npos) throw std::runtime_error("no section " + section);
  std::size_t level = section.find(' ');
  std::size_t end = start + section.size() + 2;
  while (true) {
    end = doc.find('\n', end);
    if (end == std::string::npos) break;
    std::size_t hashes = doc.find_first_not_of('#', end + 1) - (end + 1);
    if (hashes > 0 && hashes <= level && doc[end + 1 + hashes] == ' ') break;
    ++end;
  }
  std::string body = doc.substr(start, end == std::string::npos ? end : end - start);
  std::set<std::string> ids;
  static const std::regex id("`((exec|parse|escape|content):\\s[^`]+)`");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), id); it != std::sregex_iterator();
       ++it)
    ids.insert(one_space((*it)[1].str()));
  return ids;
}

// A row's id as the documents write it: code spans can't hold a backquote or a line break.
std::string row_id(const json::object& row) {
  std::string id = std::string(row.at("table").as_string()) + ": ";
  for (char c : row.at("name").as_string()) {
    if (c == '`')
      id += '\'';
    else if (c == '\n')
      id += "\\n";
    else
      id += c;
  }
  return one_space(id);
}

// A Go struct of the tables: its fields, of which reading any other is an error, as in Go.
struct go_struct {
  tmpl::map fields;
};

std::string_view record_type_name(const go_struct*) { return "struct"; }

const tmpl::value* record_field_ref(const go_struct& s, std::string_view name) {
  auto it = s.fields.find(name);
  return it == s.fields.end() ? nullptr : &it->second;
}

tmpl::value to_value(const json::value& j) {
  switch (j.kind()) {
    case json::kind::null:
      return {};
    case json::kind::bool_:
      return j.get_bool();
    case json::kind::int64:
      return j.get_int64();
    case json::kind::uint64:
      return static_cast<std::int64_t>(j.get_uint64());
    case json::kind::double_:
      return j.get_double();
    case json::kind::string:
      return std::string(j.get_string());
    case json::kind::array: {
      tmpl::list l;
      for (const json::value& e : j.get_array()) l.push_back(to_value(e));
      return l;
    }
    case json::kind::object: {
      if (const json::value* fields = j.get_object().if_contains("$struct"))
        return tmpl::make_record(go_struct{*to_value(*fields).if_map()});
      tmpl::map m;
      for (const auto& [k, e] : j.get_object()) m.emplace(std::string(k), to_value(e));
      return m;
    }
  }
  return {};
}

// What html/template writes for text/template's output when all of it came from actions in
// HTML text: the usual references, and "+" as one too.
std::string html_escaped(const std::string& s) {
  std::string out;
  for (char c : platform::web::html_escape(s)) {
    if (c == '+')
      out += "&#43;";
    else
      out += c;
  }
  return out;
}

// Whether the template's literal text (outside actions) holds nothing HTML escaping changes.
bool plain_literal_text(const std::string& text) {
  static const std::regex action(R"(\{\{[\s\S]*?\}\})");
  std::string literal = std::regex_replace(text, action, "");
  return literal.find_first_of("&<>\"'+") == std::string::npos;
}

struct outcome {
  bool ok = false;
  std::string output;
  std::string error;
};

outcome run(const json::object& row) {
  tmpl::function_table functions;
  if (const json::value* names = row.if_contains("parse_funcs"))
    for (const json::value& n : names->as_array())
      functions.add(std::string(n.as_string()),
                    [](std::span<const tmpl::value>, std::string&) { return tmpl::value(); });
  tmpl::template_set set(functions);
  outcome o;
  for (const auto& [name, text] : row.at("files").as_object())
    if (!set.add(std::string(name), text.as_string(), o.error)) return o;
  if (!set.finish(o.error)) return o;
  if (row.at("check").as_string() == "parse") {
    o.ok = true;
    return o;
  }
  o.error = set.execute(row.at("entry").as_string(), to_value(row.at("data")), o.output);
  o.ok = o.error.empty();
  return o;
}

bool passes(const json::object& row, const outcome& o) {
  bool want_ok = row.at("ok").as_bool();
  if (o.ok != want_ok) return false;
  if (!want_ok || row.at("check").as_string() != "output") return true;
  std::string want(row.at("want").as_string());
  if (o.output == want) return true;
  // text/template's tables hold unescaped output; this engine always escapes for HTML.
  if (row.at("table").as_string() == "exec")
    for (const auto& [name, text] : row.at("files").as_object())
      if (plain_literal_text(std::string(text.as_string())) && o.output == html_escaped(want))
        return true;
  return false;
}

void report(const char* what, const std::string& id, const json::object& row, const outcome& o) {
  std::cout << what << " " << id << "\n";
  for (const auto& [name, text] : row.at("files").as_object())
    std::cout << "  template " << name << ": " << json::serialize(text) << "\n";
  std::cout << "  Go: " << (row.at("ok").as_bool() ? "ok" : "error");
  if (row.at("check").as_string() == "output" && row.at("ok").as_bool())
    std::cout << " " << json::serialize(row.at("want"));
  if (const json::value* e = row.if_contains("error_has")) std::cout << " " << json::serialize(*e);
  std::cout << "\n  ours: " << (o.ok ? "ok " + json::serialize(json::value(o.output)) : o.error)
            << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: go_tables_driver ROWS.json SECURITY.md templates.md\n";
    return 2;
  }
  try {
    json::array rows = json::parse(read_file(argv[1])).as_array();
    std::set<std::string> refused =
        listed_rows(read_file(argv[2]), "### Template rows refused by design");
    std::set<std::string> different =
        listed_rows(read_file(argv[3]), "## Differences from Go's test tables");
    int not_run = 0, ran = 0, pass = 0, by_design = 0, differences = 0, unexplained = 0;
    std::set<std::string> seen;
    for (const json::value& v : rows) {
      const json::object& row = v.as_object();
      std::string id = row_id(row);
      seen.insert(id);
      if (row.contains("not_run")) {
        ++not_run;
        continue;
      }
      ++ran;
      outcome o = run(row);
      bool is_refused = refused.contains(id), is_different = different.contains(id);
      if (passes(row, o)) {
        ++pass;
        if (is_refused || is_different) {
          report("LISTED BUT PASSES", id, row, o);
          ++unexplained;
        }
      } else if (is_refused && !o.ok) {
        ++by_design;
      } else if (is_different) {
        ++differences;
      } else {
        report(is_refused ? "LISTED AS REFUSED BUT NOT REFUSED" : "FAIL", id, row, o);
        ++unexplained;
      }
    }
    for (const std::set<std::string>* listed : {&refused, &different})
      for (const std::string& id : *listed)
        if (!seen.contains(id)) {
          std::cout << "LISTED BUT NO SUCH ROW " << id << "\n";
          ++unexplained;
        }
    std::cout << "Go template tables: " << rows.size() << " rows, " << not_run
              << " not run (their data is not JSON), " << ran << " run: " << pass << " pass, "
              << by_design << " refused by design, " << differences << " differences, "
              << unexplained << " unexplained\n";
    return unexplained == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "go_tables_driver: " << e.what() << "\n";
    return 2;
  }
}
