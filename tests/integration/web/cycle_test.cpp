// The request cycle over HTTP: routing, verbs, rendering and failures.
#include <gtest/gtest.h>

#include "tests/support/http_message.hpp"
#include "web_fixture.hpp"

namespace {

bool has_title(const platform::http::client_response& r, const std::string& title) {
  return r.body.find("<title>" + title + "</title>") != std::string::npos;
}

// A row gives either an exact body or a title. An empty body is written as "", not null, so HEAD
// rows really check that nothing was sent.
TEST(Cycle, StatusMatrix) {
  struct row {
    const char* method;
    const char* target;
    unsigned status;
    const char* body;            // the exact body, or null for a default error page
    const char* title;           // its title
    // Rows without a body leave this out. Only the pointer is tested, so "" would count as a body.
    const char* form = nullptr;  // a urlencoded body to send
  };
  // Known verbs that "/" does not serve get a plain text, while unknown ones such as BREW or the
  // lower-case get receive the error page. Escapes are decoded before routing, so /se%61rch finds
  // /search, but case counts and /Search is 404. A malformed query wins over a missing route:
  // /nowhere?q=%zz is 400. In the PUT /echo/7?b=3 row, id=7 comes from the path and the form's b=2
  // beats the query's b=3.
  const row rows[] = {
      {"GET", "/", 200, "<h1>Hello &lt;World&gt;</h1>", nullptr},
      {"POST", "/", 405, "Method Not Allowed", nullptr},
      {"PUT", "/", 405, "Method Not Allowed", nullptr},
      {"DELETE", "/", 405, "Method Not Allowed", nullptr},
      {"PATCH", "/", 405, "Method Not Allowed", nullptr},
      {"OPTIONS", "/", 405, "Method Not Allowed", nullptr},
      {"HEAD", "/", 200, "", nullptr},
      {"TRACE", "/", 405, "Method Not Allowed", nullptr},
      {"PROPFIND", "/", 405, "Method Not Allowed", nullptr},
      {"BREW", "/", 405, nullptr, "Method Not Allowed"},
      {"get", "/", 405, nullptr, "Method Not Allowed"},
      {"GET", "/search/", 200, "search for ", nullptr},
      {"GET", "//search", 200, "search for ", nullptr},
      {"GET", "/se%61rch?q=a%20b", 200, "search for a b", nullptr},
      {"GET", "/Search", 404, nullptr, "Not Found"},
      {"GET", "/nowhere", 404, nullptr, "Not Found"},
      {"GET", "/oidc", 200, "connect", nullptr},
      {"POST", "/oidc", 404, nullptr, "Not Found"},
      {"GET", "/item/add", 200, "item page", nullptr},
      {"PUT", "/item/add", 200, "item page", nullptr},
      {"HEAD", "/item/add", 200, "", nullptr},
      {"MKCOL", "/item/add", 200, "item page", nullptr},
      {"GET", "/details/storage/abc", 200, "details abc", nullptr},
      {"HEAD", "/details/storage/abc", 200, "", nullptr},
      {"HEAD", "/oidc", 200, "", nullptr},
      {"GET", "/details/storage/a%20b", 200, "details a b", nullptr},
      {"PUT", "/details/storage/abc", 404, nullptr, "Not Found"},
      {"GET", "/details/storage", 404, nullptr, "Not Found"},
      {"GET", "/details/storage/a/b", 404, nullptr, "Not Found"},
      {"GET", "/details/other/abc", 404, nullptr, "Not Found"},
      {"GET", "/status", 202, "", nullptr},
      {"GET", "/bad%zzpath", 400, nullptr, "Bad Request"},
      {"GET", "/search?q=%zz", 400, nullptr, "Bad Request"},
      // With a body: the answers the head decides (the body unread), and those that read it.
      {"BREW", "/echo", 405, nullptr, "Method Not Allowed", "a=1&b=2"},
      {"post", "/echo", 405, nullptr, "Method Not Allowed", "a=1&b=2"},
      {"POST", "/bad%zzpath", 400, nullptr, "Bad Request", "a=1&b=2"},
      {"POST", "/nowhere?q=%zz", 400, nullptr, "Bad Request", "a=1&b=2"},
      {"PUT", "/nowhere", 404, nullptr, "Not Found", "a=1&b=2"},
      {"POST", "/oidc", 404, nullptr, "Not Found", "a=1&b=2"},
      {"POST", "/echo", 200, "POST /echo /echo a=1 b=2 id= x=", nullptr, "a=1&b=2"},
      {"PUT", "/echo/7?b=3", 200, "PUT /echo/7 /echo/:id a=1 b=2 id=7 x=", nullptr, "a=1&b=2"},
      {"POST", "/", 405, "Method Not Allowed", nullptr, "a=1&b=2"},
      {"GET", "/static/a.css", 200, "body{}", nullptr, "a=1&b=2"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + r.target + (r.form ? " with a body" : ""));
    // The two calls are kept apart because a null form cannot be passed on as a body.
    auto res = r.form ? web().request(r.method, r.target, form_type, r.form)
                      : web().request(r.method, r.target);
    EXPECT_EQ(res.status, r.status);
    if (r.body) {
      EXPECT_EQ(res.body, r.body);
    } else {
      // A row with a null body must have a title, since has_title builds a string from it.
      EXPECT_TRUE(has_title(res, r.title)) << res.body;
      EXPECT_EQ(res.header("content-type"), "text/html; charset=utf-8");
    }
  }
}

TEST(Cycle, PagesAndVerbAnswersHaveTheirTypes) {
  auto page = web().request("GET", "/");
  EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
  auto verb = web().request("POST", "/");
  // The verb answer is bare text, unlike the HTML of pages and default error pages.
  EXPECT_EQ(verb.header("content-type"), "text/plain; charset=utf-8");
  // HEAD is answered without a body but with the length of the GET answer.
  auto head = web().request("HEAD", "/item/add");
  // "item page" is 9 bytes long.
  EXPECT_EQ(head.header("content-length"), "9");
}

// HEAD gets the GET's answer without its body, wherever GET is answered, redirects included.
TEST(Cycle, HeadCarriesTheHeadersOfGet) {
  for (const char* target :
       {"/", "/details/storage/abc", "/oidc", "/session", "/guard", "/swagger", "/nowhere"}) {
    SCOPED_TRACE(target);
    auto get = web().request("GET", target);
    auto head = web().request("HEAD", target);
    EXPECT_EQ(head.status, get.status);
    EXPECT_EQ(head.body, "");
    for (const char* name : {"content-type", "location", "cache-control"})
      EXPECT_EQ(head.header(name), get.header(name)) << name;
    EXPECT_EQ(head.header("content-length"), std::to_string(get.body.size()));
  }
}

// Every 405 names the methods the path answers; every answer has a Date.
TEST(Cycle, Every405CarriesAllow) {
  struct row {
    const char* method;
    const char* target;
    const char* allow;
    const char* form = nullptr;
  };
  const row rows[] = {
      {"POST", "/", "GET, HEAD"},
      {"BREW", "/", "GET, HEAD"},
      {"BREW", "/details/storage/x", "GET, HEAD, POST"},
      {"BREW", "/nowhere", ""},
      // What static files and the operations paths answer counts too.
      {"BREW", "/static/a.css", "GET, HEAD"},
      {"BREW", "/static/a.css", "GET, HEAD", "a=1"},
      {"BREW", "/healthz", "GET, HEAD"},
      {"BREW", "/metrics", "GET, HEAD", "a=1"},
      {"BREW", "/echo",
       "GET, HEAD, POST, PUT, DELETE, PATCH, OPTIONS, TRACE, CONNECT, MKCOL, COPY, "
       "MOVE, PROPFIND, PROPPATCH, LOCK, UNLOCK",
       "a=1"},
      {"POST", "/details/storage/x", "GET, HEAD, POST", "_method=PUT"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + r.target);
    auto res = r.form ? web().request(r.method, r.target, form_type, r.form) : web().request(r.method, r.target);
    EXPECT_EQ(res.status, 405u);
    EXPECT_EQ(test_support::header_values(res.headers, "Allow").size(), 1u);
    EXPECT_EQ(res.header("allow"), r.allow);
    EXPECT_FALSE(res.header("date").empty());
  }
}

TEST(Cycle, DerivedTemplateNames) {
  // x7 is the last path segment and reaches the page from there; the form's a=1 does not show.
  auto submitted = web().request("POST", "/details/storage/x7", form_type, "a=1");
  EXPECT_EQ(submitted.status, 200u);
  EXPECT_EQ(submitted.body, "submitted x7");
  auto search = web().request("GET", "/search?q=word");
  EXPECT_EQ(search.body, "search for word");
}

TEST(Cycle, MethodOverrideReachesTheVerbHandlerOnly) {
  // The counter is not reset, so the checks below use the difference from this value.
  const int before = submit_runs.load();
  struct row {
    const char* target;
    const char* body;
  };
  // The override is given in the form, in the query with an empty body, and in the query beside a
  // form. Each must be refused.
  for (const row& r :
       {row{"/details/storage/x", "_method=PUT"}, row{"/details/storage/x?_method=DELETE", ""},
        row{"/details/storage/x?_method=PUT", "a=1"}}) {
    SCOPED_TRACE(std::string(r.target) + " " + r.body);
    auto res = web().request("POST", r.target, form_type, r.body);
    EXPECT_EQ(res.status, 405u);
    EXPECT_EQ(res.body, "Method Not Allowed");
  }
  // The 405 alone would not show that the submit handler was skipped; the unchanged counter does.
  EXPECT_EQ(submit_runs.load(), before);
  // Other values do not override; a "*" mapping runs for the overridden method too.
  EXPECT_EQ(web().request("POST", "/details/storage/x", form_type, "_method=PATCH").body,
            "submitted x");
  // Only the PATCH request ran the handler, because PATCH is not an accepted override and the
  // request stays a POST.
  EXPECT_EQ(submit_runs.load(), before + 1);
  // "POST /echo" is 10 characters long. The handler still sees the method that was sent, not the
  // PUT of the override.
  EXPECT_EQ(web().request("POST", "/echo", form_type, "_method=PUT&a=1").body.substr(0, 10),
            "POST /echo");
}

TEST(Cycle, MissingTemplateIs500WithOneCriticalLine) {
  web().clear_log();
  auto res = web().request("GET", "/missing?x=1");
  EXPECT_EQ(res.status, 500u);
  EXPECT_EQ(res.body, "");
  auto critical = web().log_lines("[C]");
  // ASSERT ends the test here when there is no line, as critical[0] below would then read past the
  // end.
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_NE(
      critical[0].find(
          "[C] GET /missing: MissingController.Get -> render \"search.tpl\": template not found"),
      std::string::npos)
      << critical[0];
  // Counts lines of every level, so the failure must not be reported a second time under another
  // one. The logged path above also lacks the query ?x=1.
  EXPECT_EQ(web().log_lines().size(), 1u);
}

// Nothing of the partly rendered page goes out; the failure page says the page failed.
TEST(Cycle, ExecutionErrorIs500WithTheFailurePage) {
  web().clear_log();
  auto res = web().request("GET", "/broken");
  EXPECT_EQ(res.status, 500u);
  EXPECT_TRUE(has_title(res, "Internal Server Error")) << res.body;
  EXPECT_EQ(res.body.find("partial page"), std::string::npos) << res.body;
  // A template that fails while running is logged as an error, whereas one that is not found is
  // critical and answers with an empty body.
  EXPECT_TRUE(web().log_lines("[C]").empty());
  auto errors = web().log_lines("[E]");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("GET /broken: BrokenController.Get -> render \"broken.tpl\": "),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find("always fails"), std::string::npos) << errors[0];
}

TEST(Cycle, ExceptionIs500AndTheServerGoesOn) {
  web().clear_log();
  auto res = web().request("GET", "/throw");
  EXPECT_EQ(res.status, 500u);
  EXPECT_EQ(res.body, "");
  auto critical = web().log_lines("[C]");
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_NE(critical[0].find("GET /throw: ThrowController.Get: boom"), std::string::npos)
      << critical[0];
  // Cleared again so that the single critical line counted next belongs to /entry alone, where
  // Prepare throws instead of the action.
  web().clear_log();
  auto prepare = web().request("GET", "/entry");
  EXPECT_EQ(prepare.status, 500u);
  EXPECT_EQ(prepare.body, "");
  critical = web().log_lines("[C]");
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_NE(critical[0].find("GET /entry: EntryController.Prepare: no entry"), std::string::npos)
      << critical[0];
  // An answer that had begun is sent as it was.
  auto begun = web().request("POST", "/throw");
  // The handler's redirect had begun before the failure, so it must not turn into a 500.
  EXPECT_EQ(begun.status, 302u);
  EXPECT_EQ(begun.header("location"), "/elsewhere");
  // An ordinary page after three failed requests shows that the server still answers.
  EXPECT_EQ(web().request("GET", "/").status, 200u);
}

TEST(Cycle, PrepareRedirectSkipsTheAction) {
  const int before = guarded_runs.load();
  auto get = web().request("GET", "/guard");
  EXPECT_EQ(get.status, 302u);
  EXPECT_EQ(get.header("location"), "/login");
  // A redirected GET carries a small page with the link for clients that do not follow it; the
  // POST below gets no body.
  EXPECT_EQ(get.body, "<a href=\"/login\">Found</a>.\n");
  auto post = web().request("POST", "/guard");
  EXPECT_EQ(post.status, 302u);
  EXPECT_EQ(post.body, "");
  // Checked after both requests, so it covers the GET and the POST action.
  EXPECT_EQ(guarded_runs.load(), before);
  EXPECT_TRUE(get.header("set-cookie").empty());  // reading the session made none
}

TEST(Cycle, ParametersComeFromPathThenFormThenQuery) {
  auto res = web().request("POST", "/echo/p1?a=qa&b=qb&id=qid",
                           std::string(form_type) + "X-Test: yes\r\n", "a=fa&a=fa2&id=fid");
  EXPECT_EQ(res.body, "POST /echo/p1 /echo/:id a=fa b=qb id=p1 x=yes");
  // The path is split before it is decoded: an escaped "/" stays inside its segment, while
  // an escaped letter and doubled slashes still reach the route.
  auto slash = web().request("GET", "/echo/p%2F2?a=1");
  EXPECT_EQ(slash.body, "GET /echo/p/2 /echo/:id a=1 b= id=p/2 x=");
  auto letter = web().request("GET", "/%65cho//p3");
  EXPECT_EQ(letter.body, "GET /echo//p3 /echo/:id a= b= id=p3 x=");
  EXPECT_EQ(web().request("GET", "/echo/p%2F2/more").status, 404u);
  auto decoded = web().request("GET", "/echo/a%20b?a=%E2%9C%93");
  EXPECT_EQ(decoded.body, "GET /echo/a b /echo/:id a=\xE2\x9C\x93 b= id=a b x=");
}

}  // namespace
