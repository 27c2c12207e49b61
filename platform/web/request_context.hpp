// The framework's state of one request, shared by the cycle and the controller base.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/codec.hpp"
#include "platform/http/server.hpp"
#include "platform/i18n/negotiation.hpp"
#include "platform/ops/trace_context.hpp"
#include "platform/tmpl/value.hpp"
#include "platform/web/failure_page.hpp"
#include "platform/web/session.hpp"

namespace platform::web {

struct request_context {
  explicit request_context(const http::server_request& r) : request(r) {}

  const http::server_request& request;
  std::string_view method;          // as received
  std::string path;                 // percent-decoded
  std::string_view route_pattern;   // of the matched route
  std::string_view parameter_name;  // of the route's path parameter, e.g. "id"
  std::string parameter;            // its value
  http::param_list form;            // fields of a form or multipart body
  http::param_list query;
  std::string_view scheme;  // "https" or "http" when a trusted proxy said so; else empty
  const ops::trace_context* trace = nullptr;
  std::chrono::steady_clock::time_point arrived;

  session_backend* sessions = nullptr;  // null when sessions are off
  std::string cookie_id;
  std::optional<web::session> session;  // opened on first use
  bool session_unavailable = false;     // the cookie's session could not be opened

  // The page's language, by index among the application's, and what chose it.
  i18n::language_choice language;
  tmpl::map data;
  std::string template_name;

  // The answer an action gives directly.
  unsigned status = 0;  // 0: none set
  http::beast::http::fields headers;
  std::string body;
  bool started = false;
  std::optional<web::failure> failure;  // the answer is this failure page
  std::vector<std::string> cookies;     // Set-Cookie values, sent whatever the answer
};

// The first value of a parameter; null when there is none.
inline const std::string* first_value(const http::param_list& params, std::string_view key) {
  for (const auto& [k, v] : params) {
    if (k == key) return &v;
  }
  return nullptr;
}

}  // namespace platform::web
