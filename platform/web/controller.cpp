/*
 * Reads the request and records the answer through one request_context, which the rest of the
 * framework shares; the controller itself holds just a pointer to it. bind must come first, as
 * context() dereferences that pointer without a check. The verb handlers answer 405 until a
 * derived class overrides them. write_body, redirect and show_failure mark the answer as started,
 * which response_started reports, while set_status, set_header and set_cookie leave that mark
 * alone.
 */
#include "platform/web/controller.hpp"

#include <boost/beast/http/status.hpp>
#include <stdexcept>

#include "platform/web/cookie.hpp"
#include "platform/web/html.hpp"
#include "platform/web/request_context.hpp"

namespace platform::web {

asio::awaitable<void> controller::Prepare() { co_return; }

// An asio awaitable starts when it is awaited, so the 405 is written then and not when Get() or
// another handler returns it. The coroutine uses this, so the controller must outlive it.
asio::awaitable<void> controller::method_not_allowed() {
  set_status(405);
  write_body("Method Not Allowed");
  co_return;
}

asio::awaitable<void> controller::Get() { return method_not_allowed(); }
asio::awaitable<void> controller::Post() { return method_not_allowed(); }
asio::awaitable<void> controller::Put() { return method_not_allowed(); }
asio::awaitable<void> controller::Delete() { return method_not_allowed(); }
asio::awaitable<void> controller::Head() { return method_not_allowed(); }
asio::awaitable<void> controller::Patch() { return method_not_allowed(); }
asio::awaitable<void> controller::Options() { return method_not_allowed(); }

tmpl::map& controller::data() { return context().data; }

void controller::set_template(std::string name) { context().template_name = std::move(name); }

std::string controller::get_string(std::string_view key) const {
  const auto& c = context();
  // The empty check keeps an empty key from matching on a route without a path parameter. With
  // id=1 in the form and id=2 in the query, "id" gives "1".
  if (!c.parameter_name.empty() && key == c.parameter_name) return c.parameter;
  if (const auto* v = first_value(c.form, key)) return *v;
  if (const auto* v = first_value(c.query, key)) return *v;
  return {};
}

std::string controller::take_string(std::string_view key) {
  auto& c = context();
  if (!c.parameter_name.empty() && key == c.parameter_name) return std::move(c.parameter);
  // Form before query, the same precedence as get_string. The entry stays in its list with its
  // value moved out, so a second take stops there and does not fall through to the query.
  for (auto* params : {&c.form, &c.query}) {
    for (auto& [k, v] : *params) {
      if (k == key) return std::move(v);
    }
  }
  return {};
}

const http::param_list& controller::query() const { return context().query; }

std::string_view controller::method() const { return context().method; }
std::string_view controller::path() const { return context().path; }

std::string_view controller::target() const { return context().request.head.target(); }
std::string_view controller::route_pattern() const { return context().route_pattern; }

std::string_view controller::header(std::string_view name) const {
  return context().request.head[name];
}

// The view points into the trace kept by the context, so it must not be held beyond the request.
std::string_view controller::request_id() const {
  return context().trace ? std::string_view(context().trace->trace_id) : std::string_view{};
}

std::size_t controller::language() const { return context().language.index; }

std::string controller::trace_parent() const {
  return context().trace ? context().trace->traceparent() : std::string();
}

std::chrono::steady_clock::time_point controller::arrived() const { return context().arrived; }

std::string controller::cookie(std::string_view name) const {
  return cookie_value(context().request.head[http::beast::http::field::cookie], name);
}

void controller::set_cookie(std::string_view name, std::string_view value, std::string_view path,
                            std::chrono::seconds max_age) {
  auto& c = context();
  // A name "a", value "b", path "/" and max_age of zero give "a=b; Path=/; Max-Age=0; HttpOnly;
  // SameSite=Lax".
  std::string v = std::string(name) + "=" + std::string(value) + "; Path=" + std::string(path) +
                  "; Max-Age=" + std::to_string(max_age.count()) + "; HttpOnly; SameSite=Lax";
  if (c.sessions && c.sessions->options().secure_cookie) v += "; Secure";
  c.cookies.push_back(std::move(v));
}

web::session& controller::session() {
  auto& c = context();
  if (!c.sessions) throw std::logic_error("sessions are not switched on");
  // This check has to precede the creation below: a fresh session would otherwise stand in for the
  // one the cookie names while the store is not answering.
  if (c.session_unavailable) throw session_unavailable();
  if (!c.session) c.session.emplace(c.sessions->fresh());
  return *c.session;
}

web::session* controller::opened_session() {
  auto& c = context();
  return c.session ? &*c.session : nullptr;
}

void controller::redirect(std::string_view location, unsigned status) {
  auto& c = context();
  c.status = status;
  c.headers.set(http::beast::http::field::location, location);
  // Drops whatever write_body has gathered, so the redirect does not carry half a page.
  c.body.clear();
  // Like a browser-facing redirect: a GET also gets a short page with the link, and a HEAD the
  // headers of that page.
  if (c.method == "GET" || c.method == "HEAD") {
    c.headers.set(http::beast::http::field::content_type, "text/html; charset=utf-8");
    // For "/a?b=1&c=2" and 302 the link's address is written with the ampersand escaped, and its
    // text is "Found".
    c.body = "<a href=\"" + html_escape(location) + "\">" +
             std::string(http::beast::http::obsolete_reason(
                 static_cast<http::beast::http::status>(status))) +
             "</a>.\n";
  }
  c.started = true;
}

void controller::set_status(unsigned status) { context().status = status; }

void controller::write_body(std::string body, std::string_view content_type) {
  auto& c = context();
  // The first content type stays, including one set through set_header. Bodies add up: writing "a"
  // and then "b" answers "ab", and the second call's type is ignored.
  if (c.headers.find(http::beast::http::field::content_type) == c.headers.end()) {
    c.headers.set(http::beast::http::field::content_type, content_type);
  }
  c.body += body;
  c.started = true;
}

void controller::set_header(std::string_view name, std::string_view value) {
  context().headers.set(name, value);
}

void controller::show_failure(unsigned status, std::string title, std::string message) {
  show_failure(status, std::move(title), std::move(message), {});
}

void controller::show_failure(unsigned status, std::string title, std::string message,
                              std::string retry) {
  show_failure(failure(status, std::move(title), std::move(message), std::move(retry)));
}

// Renders nothing here: the failure, with its own status, waits in the context, and a later call
// replaces it.
void controller::show_failure(failure f) {
  auto& c = context();
  c.failure = std::move(f);
  c.started = true;
}

bool controller::response_started() const { return context().started; }

}  // namespace platform::web
