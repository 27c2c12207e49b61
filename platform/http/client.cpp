#include "platform/http/client.hpp"

#include "platform/http/connection_pool.hpp"
#include "platform/http/kept_sockets.hpp"
#include "platform/http/proxy.hpp"
#include "platform/http/request_head.hpp"
#include "platform/http/round_trip.hpp"
#include "platform/text/ascii.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <algorithm>
#include <atomic>

namespace platform::http {

namespace {

// "Get", "Post": how errors name the method.
std::string method_word(std::string_view method) {
  std::string word = text::to_lower(method);
  if (!word.empty()) word[0] = text::to_upper(word[0]);
  return word;
}

// 'Get "http://host/path": ', as errors begin.
std::string error_prefix(const client_request& request) {
  return method_word(request.method) + " \"" + detail::shown_url(request.url) + "\": ";
}

// Other 3xx answers, such as 304, go back to the caller as plain responses.
bool is_redirect(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void erase_headers(header_list& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [&](const auto& h) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return text::iequals(h.first, n); });
  });
}

// Credentials go only to the host they were given for, or its subdomains.
bool same_site(std::string_view from, std::string_view to) {
  if (text::iequals(from, to)) return true;
  // The size test comes first because the subtractions are unsigned. From "example.com" to
  // "api.example.com" the character at 15 - 11 - 1 = 3 is a dot, so it matches; "badexample.com"
  // has a "d" there and does not. A move from a subdomain up to its parent does not match either.
  return to.size() > from.size() && text::iequals(to.substr(to.size() - from.size()), from) &&
         to[to.size() - from.size() - 1] == '.';
}

bool resolve_location(std::string_view base, std::string_view location, std::string& next, std::string& error) {
  auto base_url = boost::urls::parse_uri(base);
  auto reference = boost::urls::parse_uri_reference(location);
  if (!base_url || !reference) {
    error = "failed to parse Location header \"" + std::string(location) + "\"";
    return false;
  }
  boost::urls::url resolved;
  if (auto r = boost::urls::resolve(*base_url, *reference, resolved); !r) {
    error = "failed to parse Location header \"" + std::string(location) + "\": " + r.error().message();
    return false;
  }
  next = std::string(resolved.buffer());
  return true;
}

// Turns the request into the one the redirect asks for.
void follow(client_request& request, unsigned status, const detail::target& from, std::string next) {
  // POST becomes GET on 301, 302 and 303, PUT stays PUT on 307 and 308, and HEAD is kept
  // throughout. A GET answered by 303 also takes this branch and loses its body.
  const bool to_get = (status == 301 || status == 302) ? request.method != "GET" && request.method != "HEAD"
                                                       : status == 303 && request.method != "HEAD";
  if (to_get) {
    request.method = "GET";
    request.body.clear();
    request.has_body = false;
    erase_headers(request.headers, {"Content-Type"});
  }
  // If this parse fails the headers stay, but send() parses the same URL at the top of its next
  // pass and returns the error before anything goes out. Headers erased here are gone from the
  // request for good, so a later hop back to the first host does not restore them.
  detail::target to;
  std::string ignored;
  if (detail::parse_target(next, to, ignored)) {
    if (to.authority != from.authority) erase_headers(request.headers, {"Host"});
    if (!same_site(from.host, to.host))
      erase_headers(request.headers, {"Authorization", "Www-Authenticate", "Cookie", "Cookie2"});
  }
  request.url = std::move(next);
}

}  // namespace

// The view points into the list, so it lasts only as long as the list is unchanged. A header
// present with an empty value looks the same as an absent one.
std::string_view find_header(const header_list& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (text::iequals(n, name)) return v;
  return {};
}

struct client::impl {
  client_options options;
  detail::connection_pool pool;
  std::atomic<std::size_t> opened{0};
  detail::proxy_settings proxy;

  explicit impl(client_options o)
      : options(o),
        pool(o.max_idle_per_host, o.idle_timeout),
        proxy(o.proxy_from_environment ? detail::proxy_settings::from_environment() : detail::proxy_settings{}) {}
};

client::client(client_options options) : impl_(std::make_shared<impl>(options)) {}

client::~client() = default;

std::size_t client::connections_opened() const { return impl_->opened.load(); }

asio::awaitable<client_result> client::send(client_request request) {
  if (request.method.empty()) request.method = "GET";
  if (!request.deadline) co_return co_await send_unbounded(std::move(request));
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(co_await asio::this_coro::executor, *request.deadline);
  const std::string what = error_prefix(request);
  // The loser is cancelled: a timed-out exchange ends with its connection, which is not reused.
  // The timer's wait gives its error rather than throwing it: a cancelled wait on every call
  // would otherwise throw, and unwinding takes a lock that every server thread shares.
  auto first = co_await (send_unbounded(std::move(request)) ||
                         timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (first.index() == 0) co_return std::get<0>(std::move(first));
  co_return client_result{std::nullopt, what + "context deadline exceeded", true};
}

asio::awaitable<client_result> client::send_unbounded(client_request request) {
  // The coroutine may outlive a moment in which the client is destroyed.
  const auto self = impl_;
  const detail::transport transport{std::shared_ptr<detail::connection_pool>(self, &self->pool), self->opened,
                                    self->options.connect_timeout};
  auto fail = [&](const std::string& what) {
    return client_result{std::nullopt, error_prefix(request) + what};
  };

  for (unsigned redirects = 0;; ++redirects) {
    detail::target target;
    std::string error;
    if (!detail::parse_target(request.url, target, error)) co_return fail(error);
    std::optional<detail::proxy_endpoint> proxy = detail::select_proxy(self->proxy, target.host, target.port, error);
    if (!error.empty()) co_return fail(error);

    std::string head;
    detail::route route;
    if (proxy) {
      head = detail::build_head(request, target, "http://" + target.authority + target.origin_form,
                                proxy->authorization, error);
      route = {proxy->host, proxy->port, true};
    } else {
      head = detail::build_head(request, target, target.origin_form, {}, error);
      route = {target.host, target.port, false};
    }
    if (!error.empty()) co_return fail(error);

    auto result = co_await detail::round_trip(transport, route, head, request.body, request.method == "HEAD");
    if (!result.ok()) co_return fail(result.error);
    const auto location = find_header(result.response->headers, "Location");
    if (!is_redirect(result.response->status) || location.empty()) co_return result;

    std::string next;
    if (!resolve_location(request.url, location, next, error)) co_return fail(error);
    if (redirects == self->options.max_redirects) {
      request.url = std::move(next);
      co_return fail("stopped after " + std::to_string(redirects) + " redirects");
    }
    follow(request, result.response->status, target, std::move(next));
  }
}

asio::awaitable<std::size_t> client::reap_idle() {
  const auto self = impl_;  // as in send()
  const std::size_t pooled = self->pool.reap();
  co_return pooled + detail::kept_on(co_await asio::this_coro::executor).reap();
}

asio::awaitable<void> client::reap_idle_every(std::chrono::steady_clock::duration interval) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    timer.expires_after(interval);
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    co_await reap_idle();
  }
}

client& default_client() {
  // Built on the first call, which is also when its proxy environment is read; the language makes
  // that initialisation thread-safe.
  static client shared;
  return shared;
}

}  // namespace platform::http
