/*
 * Plays the user agent for OIDC integration tests: requests go out with matching cookies, and
 * cookies set by each response are kept for later requests. GET and form POST both funnel into one
 * send step, which reads the shared jar before the exchange and updates it afterwards. Cookies are
 * keyed by host, name and path, so order of calls matters: a later request sees what earlier
 * responses stored or expired. Separate helpers resolve redirect targets and pull parameters out
 * of URLs.
 */
#include "test_browser.hpp"

#include "platform/http/codec.hpp"
#include "tests/support/http_exchange.hpp"

#include <algorithm>

#include <strings.h>

namespace oidc_test {

namespace http = platform::http;

namespace {

std::string path_of(const std::string& url) {
  auto scheme = url.find("://");
  auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return "/";
  auto end = url.find_first_of("?#", slash);
  return url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
}

// The port is dropped, so cookies are shared between servers on different ports of one host.
std::string host_of(const std::string& url) {
  auto scheme = url.find("://");
  auto start = scheme == std::string::npos ? 0 : scheme + 3;
  return url.substr(start, url.find_first_of(":/?#", start) - start);
}

// An all-space string ends up empty: the first erase clears it, then npos + 1 wraps to 0 in the
// second.
std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

http::client_response test_browser::send(http::client_request req) {
  if (std::string c = cookie_header(req.url); !c.empty()) req.headers.emplace_back("Cookie", c);
  http::client_response res = test_support::exchange(req);
  remember(req.url, res);
  return res;
}

http::client_response test_browser::get(const std::string& url) {
  http::client_request req;
  req.url = url;
  return send(std::move(req));
}

http::client_response test_browser::post_form(const std::string& url, const std::string& body) {
  http::client_request req;
  req.method = "POST";
  req.url = url;
  req.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  req.body = body;
  req.has_body = true;
  return send(std::move(req));
}

// Ignores host and path; with several cookies of this name, the one earliest in the jar wins.
std::optional<std::string> test_browser::cookie_value(const std::string& name) const {
  for (const cookie& c : jar_) {
    if (c.name == name) return c.value;
  }
  return std::nullopt;
}

void test_browser::set_cookie(const std::string& url, const std::string& name,
                              const std::string& value) {
  const std::string host = host_of(url);
  // Only the entry at path "/" is replaced; a same-named cookie on a narrower path stays and may
  // be sent alongside it.
  std::erase_if(jar_,
                [&](const cookie& c) { return c.host == host && c.name == name && c.path == "/"; });
  jar_.push_back({host, name, value, "/"});
}

void test_browser::remember(const std::string& url, const http::client_response& res) {
  for (const auto& [field, value] : res.headers) {
    if (field.size() != 10 || strncasecmp(field.c_str(), "set-cookie", 10) != 0) continue;
    cookie c;
    c.host = host_of(url);
    std::string pair = value.substr(0, value.find(';'));
    auto eq = pair.find('=');
    if (eq == std::string::npos) continue;
    c.name = trim(pair.substr(0, eq));
    c.value = trim(pair.substr(eq + 1));
    std::string path = path_of(url);
    // Default path is the request path up to its last slash, but at least "/": "/a/b" gives "/a",
    // while "/login" gives "/".
    c.path = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    bool expired = false;
    for (std::size_t at = value.find(';'); at != std::string::npos;) {
      std::size_t next = value.find(';', at + 1);
      std::string attr =
          trim(value.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      std::string lower = attr;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      // Matching uses the lowercased copy, but the path is cut from the original because paths are
      // case-sensitive.
      if (lower.rfind("path=", 0) == 0) c.path = attr.substr(5);
      if (lower == "max-age=0" || lower.find("expires=thu, 01 jan 1970") == 0) expired = true;
      at = next;
    }
    // The old entry goes even when the new one is expired, which is how a response deletes a
    // cookie.
    std::erase_if(jar_, [&](const cookie& o) {
      return o.host == c.host && o.name == c.name && o.path == c.path;
    });
    if (!expired) jar_.push_back(std::move(c));
  }
}

std::string test_browser::cookie_header(const std::string& url) const {
  const std::string host = host_of(url);
  const std::string path = path_of(url);
  std::string out;
  for (const cookie& c : jar_) {
    // A prefix must end on a segment boundary: "/app" matches "/app" and "/app/x" but not
    // "/apple".
    bool matches =
        c.host == host && path.rfind(c.path, 0) == 0 &&
        (c.path.back() == '/' || path.size() == c.path.size() || path[c.path.size()] == '/');
    if (matches) out += (out.empty() ? "" : "; ") + c.name + "=" + c.value;
  }
  return out;
}

// Expects an absolute base, and a location that is either absolute or starts with "/".
std::string test_browser::resolve(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  auto origin_end = base.find('/', base.find("://") + 3);
  return base.substr(0, origin_end) + location;
}

// Returns the first match; an absent parameter, a failed decode and an empty value all look the
// same to the caller.
std::string query_param(const std::string& url, const std::string& name) {
  auto q = url.find('?');
  if (q == std::string::npos) return {};
  std::string error;
  auto params = http::form_decode(url.substr(q + 1), error);
  if (!params) return {};
  for (const auto& [k, v] : *params) {
    if (k == name) return v;
  }
  return {};
}

}  // namespace oidc_test
