// The base of every page controller. The framework makes a fresh one per request, runs
// Prepare, then the chosen action, then renders the named (or derived) template.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/codec.hpp"
#include "platform/tmpl/value.hpp"
#include "platform/web/failure.hpp"
#include "platform/web/session.hpp"

namespace platform::web {

namespace asio = boost::asio;

struct request_context;  // the framework's per-request state

class controller {
 public:
  virtual ~controller() = default;

  // Runs before every action of the controller, whatever the method.
  virtual asio::awaitable<void> Prepare();

  // Verb handlers of verb routes; the base answers 405 "Method Not Allowed".
  virtual asio::awaitable<void> Get();
  virtual asio::awaitable<void> Post();
  virtual asio::awaitable<void> Put();
  virtual asio::awaitable<void> Delete();
  virtual asio::awaitable<void> Head();
  virtual asio::awaitable<void> Patch();
  virtual asio::awaitable<void> Options();

  // Page data the template reads.
  tmpl::map& data();
  // The template to render (relative to the template directory).
  void set_template(std::string name);

  // The first value of a request parameter: path parameters, then the form body, then the
  // query string. Empty when absent.
  std::string get_string(std::string_view key) const;
  // The same value moved out of the request, for a large value read once: a later read of the
  // key finds it empty.
  std::string take_string(std::string_view key);
  // Every query parameter, in the order received (repeated keys included).
  const http::param_list& query() const;
  std::string_view method() const;  // as received, upper case
  std::string_view path() const;    // the decoded path
  std::string_view target() const;  // the path and query as received
  // The pattern of the route that matched, e.g. "/details/data/:id".
  std::string_view route_pattern() const;
  std::string_view header(std::string_view name) const;
  // The request's id in the logs (its W3C trace id); empty when it has none.
  std::string_view request_id() const;
  // The traceparent header the calls this request makes send on; empty without a trace.
  std::string trace_parent() const;
  // When the request arrived, its body read: deadlines of the work it does start here.
  std::chrono::steady_clock::time_point arrived() const;
  // The page's language: its index among the application's languages (0, the first, when
  // there is only one).
  std::size_t language() const;
  // The value of a cookie the request carries; empty when absent.
  std::string cookie(std::string_view name) const;
  // Sets a cookie for `path` with HttpOnly and SameSite=Lax (and Secure when the session
  // cookie has it); a max_age of zero removes it.
  void set_cookie(std::string_view name, std::string_view value, std::string_view path,
                  std::chrono::seconds max_age);

  // The browser's session (created on first write). Throws session_unavailable when the
  // request carries a session cookie and the store did not answer.
  web::session& session();
  // The session the request's cookie names, as opened before the controller ran; null when
  // the request carries none or the store did not answer. Never creates one, never throws.
  web::session* opened_session();

  // Starts the answer: a redirect, a bare status, or a body written directly.
  void redirect(std::string_view location, unsigned status = 302);
  void set_status(unsigned status);  // a status with an empty body, unless a body is written
  void write_body(std::string body, std::string_view content_type = "text/plain; charset=utf-8");
  void set_header(std::string_view name, std::string_view value);
  // Answers with the application's failure page in the site frame; an empty title is the
  // status's reason phrase.
  void show_failure(unsigned status, std::string title, std::string message);
  // The same with a link offered as "Try again".
  void show_failure(unsigned status, std::string title, std::string message, std::string retry);
  // The same with every way on that f offers.
  void show_failure(failure f);
  bool response_started() const;

  // Set up by the framework before Prepare.
  void bind(request_context& context) { context_ = &context; }

 protected:
  request_context& context() const { return *context_; }

 private:
  asio::awaitable<void> method_not_allowed();
  request_context* context_ = nullptr;
};

}  // namespace platform::web
