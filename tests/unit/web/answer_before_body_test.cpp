// What the head alone decides: each early answer is the one the request cycle gives the same
// request without a body, and everything else is left to the cycle.
#include "platform/web/answer_before_body.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <exception>
#include <optional>

#include "platform/web/request_cycle.hpp"
#include "temp_dir.hpp"

namespace {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using namespace platform::web;

// The handlers finish at once and write nothing: the tests ask whether a request is refused before
// its handler matters, not what a handler does.
struct UploadController : controller {
  static constexpr std::string_view controller_name = "UploadController";
  asio::awaitable<void> Take() { co_return; }
  asio::awaitable<void> Show(std::string) { co_return; }
};

// Holds the routes, static files and sessions that both sides of the comparison share, so a
// difference between the early answer and the cycle's can't come from a different setup. Each test
// gets a fresh one.
struct AnswerBeforeBody : ::testing::Test {
  temp_dir root;
  router routes;
  // Optional because it can only be built in SetUp, once the directory it serves has been filled.
  std::optional<static_files> statics;
  session_store sessions;
  std::string session_id;

  void SetUp() override {
    root.write("static/a.css", "body{}");
    root.write("static/dir/index.html", "<p>index</p>");
    statics.emplace(static_options{{{"/static", root.path / "static"}}, false, false});
    // The limit of 100 and the cross-site refusal belong to this route alone. The /items route
    // keeps the defaults, which the cross-site row for /items/7 and the body limit test rely on.
    routes.add<UploadController>("/upload", "post,put:Take", {{"Take", &UploadController::Take}}) =
        {.body_limit = 100, .refuse_cross_site = true};
    routes.mount<UploadController>("/items", {{"Show", "/:id", {"GET"}, &UploadController::Show}});
    // The login is stored before the cookie is asked for, as value() throws when there is no
    // cookie to set.
    session s(sessions, "");
    s.set("login", "someone");
    const auto cookie = s.cookie_to_set().value();
    // Cuts out what stands between the first '=' and the first ';'. In "name=abc; Path=/" these
    // are at 4 and 8, so substr(5, 3) gives "abc".
    session_id = cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
  }

  // An empty cookie or site leaves the field out, so those rows test a missing header and not an
  // empty one. The method is set as text because BREW and lower-case "post" are no verbs Beast
  // knows.
  static bhttp::request_header<> head(std::string_view method, std::string_view target,
                                      std::string_view cookie, std::string_view site = "") {
    bhttp::request_header<> h;
    h.method_string(method);
    h.target(target);
    h.set(bhttp::field::host, "portal.test");
    if (!cookie.empty()) h.set(bhttp::field::cookie, cookie);
    if (!site.empty()) h.set("Sec-Fetch-Site", site);
    return h;
  }

  // The cycle's answer to the request without a body.
  platform::http::server_response cycle(const bhttp::request_header<>& h) {
    platform::http::server_request request;
    request.head = h;
    cycle_parts parts{&routes, nullptr, &sessions, &*statics, root.path,
                      nullptr, nullptr, {},        nullptr};
    // Declared before the context runs and filled by the completion handler, so it must outlive
    // run(), as must the request and the parts.
    platform::http::server_response answer;
    asio::io_context context;
    // co_spawn only queues the coroutine. It runs inside context.run(), which returns once no work
    // is left, and by then the answer has been moved out.
    asio::co_spawn(context, handle_request(parts, request),
                   [&](std::exception_ptr e, platform::http::server_response res) {
                     // An exception from the cycle leaves through run() and fails the test instead
                     // of passing for an empty answer.
                     if (e) std::rethrow_exception(e);
                     answer = std::move(res);
                   });
    context.run();
    return answer;
  }
};

TEST_F(AnswerBeforeBody, AnswersAsTheCycleDoesOrLeavesTheRequestToIt) {
  struct row {
    const char* method;
    const char* target;
    // A std::string, unlike its neighbours, because some rows join the session id to the cookie
    // name at run time.
    std::string cookie;
    unsigned early;  // 0: left to the cycle
    std::string site = "";  // Sec-Fetch-Site
  };
  // The rows also fix the order of the checks. "BREW /nowhere" gives 405, so the method is judged
  // before the path, and "/nowhere?q=%zz" gives 400, so a bad query is found before the missing
  // route. The same bad query on an existing static file is left to the cycle.
  const row rows[] = {
      {"BREW", "/upload", "", 405},
      {"post", "/upload", "", 405},
      {"POST", "/bad%zzpath", "", 400},
      {"POST", "/upload?q=%zz", "", 400},
      {"POST", "/nowhere?q=%zz", "", 400},
      {"POST", "/nowhere", "", 404},
      {"POST", "/Upload", "", 404},
      {"DELETE", "/upload", "", 404},
      {"POST", "/items/7", "", 404},
      {"POST", "/static/a.css", "", 404},
      {"GET", "/static/missing.css", "", 404},
      {"HEAD", "/upload", "", 404},
      {"POST", "/upload", "", 0},
      {"PUT", "//upload/?a=1", "", 0},
      {"POST", "/uplo%61d", "", 0},
      {"GET", "/items/7", "", 0},
      {"HEAD", "/items/7", "", 0},
      {"GET", "/static/a.css?v=%zz", "", 0},
      {"HEAD", "/static/a.css", "", 0},
      {"GET", "/static/dir", "", 0},
      {"POST", "/nowhere", "theme=dark", 404},
      // A session changes nothing: the application renders the page in its frame.
      {"POST", "/nowhere", "zuscoutsession=" + session_id, 404},
      {"BREW", "/nowhere", "zuscoutsession=" + session_id, 405},
      // Only the route that refuses cross-site requests refuses them.
      {"POST", "/upload", "", 403, "cross-site"},
      {"PUT", "/upload", "", 403, "same-site"},
      {"POST", "/upload", "", 0, "same-origin"},
      {"GET", "/items/7", "", 0, "cross-site"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + r.target + " " + r.cookie + " " + r.site);
    const auto h = head(r.method, r.target, r.cookie, r.site);
    const auto verdict = answer_before_body(routes, &*statics, h);
    const unsigned early = verdict.refusal ? verdict.refusal->status : 0;
    EXPECT_EQ(early, r.early);
    // Nothing was refused, so there is no early page to compare and the cycle needn't run.
    if (early == 0) continue;
    // The server answers with the plain page the application's error_response renders here.
    const auto expected = plain_failure_page(*verdict.refusal);
    const auto answer = cycle(h);
    EXPECT_EQ(answer.status, expected.status);
    EXPECT_EQ(answer.body, expected.body);
  }
}

// The server reads as much body as the route takes: its declared limit, a small one by default,
// none for a static file.
TEST_F(AnswerBeforeBody, GivesTheBodyLimitOfTheRoute) {
  // The head carries no Content-Length: the limit comes from the matched route, not from what the
  // request announces.
  EXPECT_EQ(answer_before_body(routes, &*statics, head("POST", "/upload", "")).body_limit, 100u);
  EXPECT_EQ(answer_before_body(routes, &*statics, head("GET", "/items/7", "")).body_limit, small_body_limit);
  EXPECT_EQ(answer_before_body(routes, &*statics, head("GET", "/static/a.css", "")).body_limit,
            std::numeric_limits<std::uint64_t>::max());
}

// With a null pointer the static prefix means nothing, so its path is looked up among the routes
// and gives 404. Requests to real routes are judged as before.
TEST_F(AnswerBeforeBody, WithoutStaticFiles) {
  EXPECT_EQ(answer_before_body(routes, nullptr, head("GET", "/static/a.css", "")).refusal->status, 404u);
  EXPECT_FALSE(answer_before_body(routes, nullptr, head("POST", "/upload", "")).refusal);
}

}  // namespace
