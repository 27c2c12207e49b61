#include "platform/conf/setting_docs.hpp"

namespace platform::conf {

namespace {

// A Markdown table cell: "|" would end it, and "<" open an HTML tag ("http://<host>:5556").
std::string cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') {
      out += "&lt;";
      continue;
    }
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string ini_example(const std::vector<setting_text>& rows) {
  std::string out;
  for (const auto& row : rows) {
    out += "# " + row.name + ": " + row.doc + "\n";
    out += "#   " + row.type + (row.range.empty() ? "" : ", " + row.range) + "\n";
    out += "# " + row.name + " =" + (row.fallback.empty() ? "" : " " + row.fallback) + "\n\n";
  }
  return out;
}

std::string markdown_table(const std::vector<setting_text>& rows) {
  std::string out = "| setting | type | range | default | meaning |\n|---|---|---|---|---|\n";
  for (const auto& row : rows) {
    const std::string fallback = row.fallback.empty() ? "empty" : "`" + cell(row.fallback) + "`";
    out += "| `" + row.name + "` | " + cell(row.type) + " | " + cell(row.range) + " | " + fallback +
           " | " + cell(row.doc) + " |\n";
  }
  return out;
}

std::string replace_between(std::string_view text, std::string_view begin, std::string_view end,
                            std::string_view body) {
  const std::string begin_line = std::string(begin) + "\n";
  const std::string end_line = "\n" + std::string(end) + "\n";
  const auto from = text.find(begin_line);
  if (from == std::string_view::npos) return std::string(text);
  const auto inside = from + begin_line.size();
  const auto to = text.find(end_line, inside == 0 ? 0 : inside - 1);
  if (to == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, inside));
  out += body;
  out += text.substr(to + 1);
  return out;
}

}  // namespace platform::conf
