/*
 * Decides whether to answer with gzip by reducing the header to three weights: gzip, the wildcard
 * and identity. pop() cuts the header at commas, each item at semicolons and each parameter at its
 * equals sign, and weight() gives thousandths so that weights compare as integers.
 */
#include "platform/web/accept_encoding.hpp"

#include <optional>

#include "platform/text/ascii.hpp"
#include "platform/text/http_space.hpp"

namespace platform::web {

namespace {

// Takes the text up to the next separator off the front of list.
std::string_view pop(std::string_view& list, char separator) {
  const auto at = list.find(separator);
  const std::string_view part = list.substr(0, at);
  // With no separator left the list becomes empty, which ends the callers' loops.
  list.remove_prefix(at == std::string_view::npos ? list.size() : at + 1);
  return part;
}

// A weight as HTTP writes it ("1", "1.000", "0", "0.5", at most three decimals), in
// thousandths; nullopt for anything else.
std::optional<int> weight(std::string_view text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  int value = (text[0] - '0') * 1000;
  text.remove_prefix(1);
  if (text.empty()) return value;
  // "0.5" leaves ".5" here and gives 0 + 5 * 100 = 500; "1.5" reaches 1500 and is refused at the
  // end.
  if (text[0] != '.' || text.size() > 4) return std::nullopt;
  int scale = 100;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  return value <= 1000 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  std::optional<int> gzip, any, identity;
  while (!accept_encoding.empty()) {
    std::string_view item = pop(accept_encoding, ',');
    const std::string_view coding = platform::text::trim_http_space(pop(item, ';'));
    if (coding.empty()) continue;
    int q = 1000;
    while (!item.empty()) {
      std::string_view parameter = pop(item, ';');
      const std::string_view name = platform::text::trim_http_space(pop(parameter, '='));
      if (!text::iequals(name, "q")) continue;
      const auto w = weight(platform::text::trim_http_space(parameter));
      // One unreadable weight rejects the whole header, whichever coding it belongs to.
      if (!w) return false;
      q = *w;
    }
    if (text::iequals(coding, "gzip") || text::iequals(coding, "x-gzip"))
      gzip = q;
    else if (coding == "*")
      any = q;
    else if (text::iequals(coding, "identity"))
      identity = q;
  }
  // A named gzip beats the wildcard, so "gzip;q=0, *" gives false. "gzip;q=0.5, identity;q=0.8"
  // also does, as 500 < 800.
  const int chosen = gzip ? *gzip : any.value_or(0);
  return chosen > 0 && chosen >= identity.value_or(0);
}

}  // namespace platform::web
