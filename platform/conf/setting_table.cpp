#include "platform/conf/setting_table.hpp"

#include <algorithm>
#include <numeric>

#include "platform/conf/value_forms.hpp"

namespace platform::conf {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the classic table, reused: row[j] is the distance from a's prefix to b[0, j).
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string_view nearest_name(std::string_view name, const std::vector<setting_text>& rows) {
  std::string_view best;
  std::size_t best_distance = 0;
  for (const auto& row : rows) {
    const std::size_t d = edit_distance(name, row.name);
    if (best.empty() || d < best_distance) {
      best = row.name;
      best_distance = d;
    }
  }
  return best;
}

std::string misfit_message(const setting_text& row, std::string_view value, std::string_view why) {
  std::string message = row.name + " = \"" + std::string(value) + "\": expected " + row.type;
  if (!row.range.empty()) message += ", " + row.range;
  if (!why.empty()) message += " (" + std::string(why) + ")";
  return message;
}

std::string unknown_message(std::string_view key, const std::vector<setting_text>& rows) {
  std::string message = "unknown setting \"" + std::string(key) + "\"";
  const std::string_view nearest = nearest_name(key, rows);
  if (!nearest.empty()) message += "; did you mean \"" + std::string(nearest) + "\"?";
  return message;
}

bool parse_whole_number(std::string_view text, std::uint64_t low, std::uint64_t high,
                        std::uint64_t& out) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc{} || stop != end || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace platform::conf
