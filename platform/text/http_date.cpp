/*
 * Writes a time as a fixed-form GMT date and reads one back from three spellings. Parsing tries
 * each form in turn with a fresh cursor over the whole text, and a form counts only if it matches
 * to the last character. The fields land in one shared std::tm, which is range-checked once and
 * then converted by timegm, so the local time zone plays no part.
 */
#include "platform/text/http_date.hpp"

#include <array>
#include <cctype>

namespace platform::text {

namespace {

constexpr std::array<std::string_view, 7> day_names{"Sun", "Mon", "Tue", "Wed",
                                                    "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void two_digits(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// A small cursor over the text; each reader fails (returns false) on anything unexpected.
struct reader {
  std::string_view s;
  // Consumes only on a match, so month() can try its names one after another from the same
  // position.
  bool literal(std::string_view l) {
    if (s.substr(0, l.size()) != l) return false;
    s.remove_prefix(l.size());
    return true;
  }
  // Takes at most digits_max digits and leaves the rest, so in "006 Nov" the third digit makes the
  // literal that follows fail.
  bool number(int digits_min, int digits_max, int& out) {
    int n = 0;
    out = 0;
    while (n < digits_max && !s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
      out = out * 10 + (s.front() - '0');
      s.remove_prefix(1);
      ++n;
    }
    return n >= digits_min;
  }
  bool month(int& out) {
    for (int i = 0; i < 12; ++i) {
      if (literal(month_names[static_cast<std::size_t>(i)])) {
        out = i;
        return true;
      }
    }
    return false;
  }
  // Takes a whole run of letters, so one reader serves both "Sun" and "Sunday"; the name isn't
  // compared with the date.
  bool skip_day_name() {
    std::size_t n = 0;
    while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
    if (n < 3) return false;
    s.remove_prefix(n);
    return true;
  }
  bool clock(std::tm& tm) {
    return number(2, 2, tm.tm_hour) && literal(":") && number(2, 2, tm.tm_min) && literal(":") &&
           number(2, 2, tm.tm_sec);
  }
};

// Only the day needs a lower bound, since number() can't give a negative; second 60 admits a leap
// second.
bool valid(const std::tm& tm) {
  return tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_hour <= 23 && tm.tm_min <= 59 &&
         tm.tm_sec <= 60;
}

}  // namespace

std::string format_http_date(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::string out;
  out.reserve(29);
  out += day_names[static_cast<std::size_t>(tm.tm_wday)];
  out += ", ";
  two_digits(out, tm.tm_mday);
  out += ' ';
  out += month_names[static_cast<std::size_t>(tm.tm_mon)];
  out += ' ';
  out += std::to_string(tm.tm_year + 1900);
  out += ' ';
  two_digits(out, tm.tm_hour);
  out += ':';
  two_digits(out, tm.tm_min);
  out += ':';
  two_digits(out, tm.tm_sec);
  out += " GMT";
  return out;
}

std::optional<std::time_t> parse_http_date(std::string_view text) {
  std::tm tm{};
  int year = 0;
  bool ok = false;
  {  // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
    reader r{text};
    ok = r.skip_day_name() && r.literal(", ") && r.number(2, 2, tm.tm_mday) && r.literal(" ") &&
         r.month(tm.tm_mon) && r.literal(" ") && r.number(4, 4, year) && r.literal(" ") &&
         r.clock(tm) && r.literal(" GMT") && r.s.empty();
  }
  if (!ok) {  // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
    reader r{text};
    ok = r.skip_day_name() && r.literal(", ") && r.number(2, 2, tm.tm_mday) && r.literal("-") &&
         r.month(tm.tm_mon) && r.literal("-") && r.number(2, 2, year) && r.literal(" ") &&
         r.clock(tm) && r.literal(" GMT") && r.s.empty();
    // Two-digit years pivot at 70: 69 becomes 2069 and 70 becomes 1970.
    if (ok) year += year < 70 ? 2000 : 1900;
  }
  if (!ok) {  // asctime: Sun Nov  6 08:49:37 1994
    reader r{text};
    // asctime pads a one-digit day with a second space, which is taken if present; the "or true"
    // keeps its absence from failing the chain.
    ok = r.skip_day_name() && r.literal(" ") && r.month(tm.tm_mon) && r.literal(" ") &&
         (r.literal(" ") || true) && r.number(1, 2, tm.tm_mday) && r.literal(" ") && r.clock(tm) &&
         r.literal(" ") && r.number(4, 4, year) && r.s.empty();
  }
  if (!ok || !valid(tm)) return std::nullopt;
  tm.tm_year = year - 1900;
  return timegm(&tm);
}

}  // namespace platform::text
