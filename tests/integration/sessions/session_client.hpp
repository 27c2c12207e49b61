// A browser's requests against a session store, as the request cycle makes them: open the
// session the cookie names, act on it, commit, keep the cookie the answer sets. They run on
// one io_context that lasts for the whole test program, as a server thread does, so what a
// store keeps per thread (its connection to Redis, its cache) serves request after request.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <functional>
#include <optional>
#include <string>

#include "platform/web/session.hpp"
#include "tests/support/redis_server.hpp"
#include "tests/support/run_to_end.hpp"

namespace session_test {

// The id a Set-Cookie value carries; empty for one that expires the cookie.
inline std::string id_of(const std::string& cookie) {
  auto start = cookie.find('=') + 1;
  return cookie.substr(start, cookie.find(';') - start);
}

// The io_context of the test program's server thread.
inline boost::asio::io_context& server_thread() {
  static boost::asio::io_context context(1);
  return context;
}

// Runs work on a server thread (by default the program's).
template <class T>
T run(boost::asio::awaitable<T> work, boost::asio::io_context& context = server_thread()) {
  return test_support::run_to_end(context, std::move(work));
}

// The server thread idles for a while: its timers run and its connections read.
inline void idle(std::chrono::milliseconds duration, boost::asio::io_context& context = server_thread()) {
  test_support::run_for(context, duration);
}

// The session a cookie id opens in the store (empty id: none), which must answer.
inline platform::web::session open(platform::web::session_backend& store, const std::string& id,
                                   boost::asio::io_context& context = server_thread()) {
  if (id.empty()) return store.fresh();
  auto opened = run(store.open(id), context);
  if (!opened) throw std::runtime_error("the session store did not answer");
  return std::move(*opened);
}

// One redis-server for the whole test program, started by the first test that needs it.
inline test_support::redis_server& shared_redis() {
  static test_support::redis_server server;
  return server;
}

struct browser {
  platform::web::session_backend& store;
  std::string cookie;  // the session id the browser holds; empty: none
  boost::asio::io_context& context = server_thread();  // the thread that serves its requests

  // One request; returns the Set-Cookie value of its answer, if any.
  std::optional<std::string> request(const std::function<void(platform::web::session&)>& action) {
    auto s = open(store, cookie, context);
    action(s);
    EXPECT_TRUE(run(s.commit(), context)) << "the store took the changes";
    auto set = s.cookie_to_set();
    if (set) cookie = id_of(*set);
    return set;
  }
  std::optional<std::string> get(const std::string& key) {
    std::optional<std::string> value;
    request([&](platform::web::session& s) { value = s.get(key); });
    return value;
  }
};

}  // namespace session_test
