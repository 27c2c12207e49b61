/*
 * Parses a Redis URL by cutting views from it: the scheme first, then the database after the
 * slash, then the host, so that what remains is either empty or a colon and the port. Parts left
 * out keep the defaults of the address struct, and the first fault ends the parse with its text in
 * error.
 */
#include "platform/redis/address.hpp"

#include <charconv>

namespace platform::redis {

namespace {

// Accepts only text that is a number from end to end and within low and high; on failure out keeps
// its value.
template <class T>
bool parse_number(std::string_view text, T low, T high, T& out) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

std::optional<address> parse_address(std::string_view url, std::string& error) {
  constexpr std::string_view scheme = "redis://";
  if (url.substr(0, scheme.size()) != scheme) {
    error = "expected redis://host[:port][/db]";
    return std::nullopt;
  }
  std::string_view rest = url.substr(scheme.size());
  if (rest.find('@') != std::string_view::npos) {
    error = "a password does not belong in the URL; set it in the environment";
    return std::nullopt;
  }
  address a;
  const auto slash = rest.find('/');
  if (slash != std::string_view::npos) {
    std::string_view db = rest.substr(slash + 1);
    // A bare trailing slash is allowed and leaves database 0.
    if (!db.empty() && !parse_number<unsigned>(db, 0, 1000000, a.db)) {
      error = "the database is a number";
      return std::nullopt;
    }
    rest = rest.substr(0, slash);
  }
  std::string_view host = rest;
  if (!rest.empty() && rest.front() == '[') {  // [v6]:port
    const auto close = rest.find(']');
    if (close == std::string_view::npos) {
      error = "an IPv6 address lacks its ']'";
      return std::nullopt;
    }
    // "[::1]:6380" gives host "::1" and leaves ":6380".
    host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      error = "expected ':' after the IPv6 address";
      return std::nullopt;
    }
  } else {
    // The first colon ends the host, so an IPv6 address without brackets fails at the port check.
    const auto colon = rest.find(':');
    host = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon);
  }
  // substr(1) skips the colon. "host:" has no digits after it and is refused.
  if (!rest.empty() && !parse_number<unsigned short>(rest.substr(1), 1, 65535, a.port)) {
    error = "the port is a number 1-65535";
    return std::nullopt;
  }
  if (host.empty()) {
    error = "the host is missing";
    return std::nullopt;
  }
  a.host = std::string(host);
  return a;
}

}  // namespace platform::redis
