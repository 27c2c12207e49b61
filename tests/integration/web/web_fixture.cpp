/*
 * Runs one real application for the whole test program and gives the tests a client and a captured
 * log to check it with. A global gtest environment builds a temporary tree of templates and static
 * files, makes it the current directory, registers small controllers that each provoke one
 * behaviour, and starts the server on a free port. Tests reach the result through web(), whose
 * root, spool and port are filled in only during SetUp. Server threads and the test thread share
 * the run counters, which are atomic, and the captured log lines, which are guarded by a mutex.
 */
#include "web_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "tests/support/http_exchange.hpp"

// Counts entries into GuardController::Get. Controllers run on server threads while the tests read
// from their own, hence the atomic.
std::atomic<int> guarded_runs{0};
std::atomic<int> submit_runs{0};

namespace {

namespace asio = boost::asio;
using platform::web::controller;

struct HomeController : controller {
  static constexpr std::string_view controller_name = "HomeController";
  asio::awaitable<void> Get() override {
    // The angle brackets show whether the template engine escapes values for HTML.
    data()["name"] = "<World>";
    set_template("index.tpl");
    co_return;
  }
};

struct SearchController : controller {
  static constexpr std::string_view controller_name = "SearchController";
  asio::awaitable<void> Get() override {
    data()["q"] = get_string("q");
    co_return;  // no template named: the derived one
  }
};

struct LongController : controller {
  static constexpr std::string_view controller_name = "LongController";
  asio::awaitable<void> Get() override {
    data()["name"] = "<World>";
    set_template("long.tpl");
    co_return;
  }
};

// The fixtures hold searchcontroller/get.tpl but no search.tpl, so the lookup fails when the page
// is rendered, not at start-up.
struct MissingController : controller {
  static constexpr std::string_view controller_name = "MissingController";
  asio::awaitable<void> Get() override {
    set_template("search.tpl");
    co_return;
  }
};

// broken.tpl puts out a paragraph before it calls fail, so rendering breaks with part of the page
// already produced.
struct BrokenController : controller {
  static constexpr std::string_view controller_name = "BrokenController";
  asio::awaitable<void> Get() override {
    set_template("broken.tpl");
    co_return;
  }
};

struct ThrowController : controller {
  static constexpr std::string_view controller_name = "ThrowController";
  asio::awaitable<void> Get() override {
    throw std::runtime_error("boom");
    // Never reached, but it makes the function a coroutine: the exception then comes out when the
    // action is awaited, not from the plain call.
    co_return;
  }
  asio::awaitable<void> Post() override {
    // The redirect comes first so that the exception meets an answer already decided.
    redirect("/elsewhere");
    throw std::runtime_error("after the answer began");
    co_return;
  }
};

struct EntryController : controller {
  static constexpr std::string_view controller_name = "EntryController";
  // Throws before an action is chosen to run; the controller defines no Get of its own.
  asio::awaitable<void> Prepare() override {
    throw std::out_of_range("no entry");
    co_return;
  }
};

struct GuardController : controller {
  static constexpr std::string_view controller_name = "GuardController";
  asio::awaitable<void> Prepare() override {
    auto login = session().get("login");
    // A missing login and an empty one both count as signed out, so storing "" does not open the
    // guard.
    if (!login || login->empty()) redirect("/login");
    co_return;
  }
  asio::awaitable<void> Get() override {
    ++guarded_runs;
    data()["login"] = session().get("login").value_or("");
    set_template("guard.tpl");
    co_return;
  }
};

struct SessionController : controller {
  static constexpr std::string_view controller_name = "SessionController";
  asio::awaitable<void> Store() {
    // The id changes before the value is set, so the new login is stored under the new id. Only
    // the exact value "1" asks for it.
    if (get_string("regenerate") == "1") session().regenerate_id();
    session().set("login", get_string("login"));
    write_body("stored");
    co_return;
  }
  asio::awaitable<void> Show() {
    // The marker tells a session without a login from one that stores an empty login.
    write_body(session().get("login").value_or("<none>"));
    co_return;
  }
};

struct EchoController : controller {
  static constexpr std::string_view controller_name = "EchoController";
  asio::awaitable<void> Echo() {
    // Fields that were not sent print as nothing after their equals sign: a POST to /echo with
    // only a=field gives "POST /echo /echo a=field b= id= x=". Path and pattern differ on routes
    // with a parameter, such as /echo/:id.
    write_body(std::string(method()) + " " + std::string(path()) + " " +
               std::string(route_pattern()) + " a=" + get_string("a") + " b=" + get_string("b") +
               " id=" + get_string("id") + " x=" + std::string(header("X-Test")));
    co_return;
  }
};

struct ItemController : controller {
  static constexpr std::string_view controller_name = "ItemController";
  asio::awaitable<void> Add() {
    set_template("item.tpl");
    co_return;
  }
};

struct OidcController : controller {
  static constexpr std::string_view controller_name = "OidcController";
  asio::awaitable<void> Connect() {
    write_body("connect");
    co_return;
  }
};

struct StatusController : controller {
  static constexpr std::string_view controller_name = "StatusController";
  asio::awaitable<void> Get() override {
    // Sets a status and nothing else: no body, no named template, and the fixtures have no
    // statuscontroller/get.tpl.
    set_status(202);
    co_return;
  }
};

struct DetailsController : controller {
  static constexpr std::string_view controller_name = "DetailsController";
  asio::awaitable<void> GetElementInfo(std::string id) {
    data()["id"] = id;
    set_template("details.tpl");
    co_return;
  }
  asio::awaitable<void> SubmitToWorkspace(std::string id) {
    // Counted on entry, so a test can tell a request that was refused earlier from one that ran
    // the action.
    ++submit_runs;
    data()["id"] = id;
    co_return;  // derived: detailscontroller/submittoworkspace.tpl
  }
};

void write_file(const std::filesystem::path& p, std::string_view content) {
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps the bytes as given, so served bodies can be compared with them exactly.
  std::ofstream(p, std::ios::binary) << content;
}

void make_fixtures(const std::filesystem::path& root) {
  write_file(root / "views/index.tpl", "<h1>Hello {{.name}}</h1>");
  write_file(root / "views/searchcontroller/get.tpl", "search for {{.q}}");
  write_file(root / "views/detailscontroller/submittoworkspace.tpl", "submitted {{.id}}");
  write_file(root / "views/details.tpl", "details {{.id}}");
  write_file(root / "views/broken.tpl", "<p>partial page</p>{{fail}}");
  write_file(root / "views/guard.tpl", "guarded {{.login}}");
  write_file(root / "views/item.tpl", "item page");
  std::string rows;
  // Two hundred similar rows make /long big and repetitive enough to be worth gzip, unlike the
  // tiny index page.
  for (int i = 0; i < 200; ++i) rows += "<li>row " + std::to_string(i) + " for {{.name}}</li>\n";
  write_file(root / "views/long.tpl", "<ul>\n" + rows + "</ul>");
  write_file(root / "static/a.css", "body{}");
  write_file(root / "static/big.css", big_css());
  write_file(root / "static/sub/index.html", "<p>sub index</p>");
  // This directory has no index.html, so a request for it gets a listing, and the name has
  // characters that HTML and URLs must escape.
  write_file(root / "static/list/<odd> & name.txt", "odd");
  write_file(root / "static/favicon.ico", "static icon");
  write_file(root / "swagger/index.html", "swagger ui");
  write_file(root / "secret.txt", "top secret");
  // The link's target is resolved from static/, so it leads to secret.txt in the root, outside the
  // static tree.
  std::filesystem::create_symlink("../secret.txt", root / "static/escape.txt");
}

// Guards captured: the log callback may run on server threads while a test reads or clears the
// lines.
std::mutex log_mutex;
std::vector<std::string> captured;

struct running_app : ::testing::Environment {
  web_fixture fixture;
  std::unique_ptr<platform::web::application> app;
  std::filesystem::path previous_cwd;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "web-it-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real directory name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    fixture.root = pattern;
    fixture.spool = fixture.root / "spool";
    std::filesystem::create_directories(fixture.spool);
    make_fixtures(fixture.root);
    previous_cwd = std::filesystem::current_path();
    // The swagger mapping below is a relative directory, so this must come before the application
    // starts. The old directory is kept for TearDown.
    std::filesystem::current_path(fixture.root);

    platform::log::set_capture([](platform::log::stream, std::string_view line) {
      std::lock_guard lock(log_mutex);
      captured.emplace_back(line);
    });

    platform::web::settings s;
    s.server.address = "127.0.0.1";
    // Port 0 lets the system pick a free one; the real number is known only after start() and is
    // copied to the fixture then.
    s.server.port = 0;
    s.server.threads = 2;
    s.server.body_limit = test_body_limit;
    s.server.multipart_limit = 1024 * 1024;
    s.server.spool_directory = fixture.spool;
    s.sessions_on = true;
    s.favicon_mapping = true;
    s.directory_listings = true;
    s.compression = true;
    s.operations = true;
    s.static_mappings.push_back({"/swagger", "swagger"});
    app = std::make_unique<platform::web::application>(std::move(s));
    // Must be registered before start(), which parses the templates: broken.tpl names this
    // function. It reports failure through error, and the value returned is just a placeholder.
    app->functions().add("fail", [](std::span<const platform::tmpl::value>, std::string& error) {
      error = "fail: always fails";
      return platform::tmpl::value();
    });
    auto& r = app->routes();
    r.add<HomeController>("/");
    r.add<LongController>("/long");
    r.add<SearchController>("/search");
    r.add<MissingController>("/missing");
    r.add<BrokenController>("/broken");
    r.add<ThrowController>("/throw");
    r.add<GuardController>("/guard");
    r.add<EntryController>("/entry");
    r.add<StatusController>("/status");
    // The mapping string ties verbs to names, and the list ties those names to member functions,
    // so a name must be spelled alike in both.
    r.add<OidcController>("/oidc", "get:Connect", {{"Connect", &OidcController::Connect}});
    r.add<ItemController>("/item/add", "*:Add", {{"Add", &ItemController::Add}});
    r.add<SessionController>(
        "/session", "get:Show;post:Store",
        {{"Show", &SessionController::Show}, {"Store", &SessionController::Store}});
    // The echo takes bodies up to the server's own caps, which the form tests try.
    const platform::web::route_policy up_to_the_caps{.body_limit = 1024 * 1024};
    r.add<EchoController>("/echo", "*:Echo", {{"Echo", &EchoController::Echo}}) = up_to_the_caps;
    // A route beneath the /static/ prefix, where a request could match either a file or a
    // controller.
    r.add<EchoController>("/static/dynamic", "get:Echo", {{"Echo", &EchoController::Echo}});
    r.add<EchoController>("/echo/:id", "*:Echo", {{"Echo", &EchoController::Echo}}) = up_to_the_caps;
    // Both entries share one path and are told apart by verb; only the POST refuses cross-site
    // requests.
    r.mount<DetailsController>(
        "/details",
        {
            {"SubmitToWorkspace", "/storage/:id", {"POST"}, &DetailsController::SubmitToWorkspace,
             {.refuse_cross_site = true}},
            {"GetElementInfo", "/storage/:id", {"GET"}, &DetailsController::GetElementInfo},
        });
    if (!app->start()) throw std::runtime_error("the test application did not start");
    fixture.port = app->port();
  }

  void TearDown() override {
    // Without an application SetUp failed before creating it, and there is nothing to stop.
    if (!app) return;
    app->stop();
    app.reset();
    // The capture is removed only after the application is gone, so its last lines still go to
    // captured.
    platform::log::set_capture({});
    std::filesystem::current_path(previous_cwd);
    std::error_code ec;
    // The error_code overload does not throw if something cannot be removed. The current directory
    // was moved out of the tree first.
    std::filesystem::remove_all(fixture.root, ec);
  }
};

// gtest owns the environment: it sets it up before the first test and tears it down after the last.
auto* const environment =
    static_cast<running_app*>(::testing::AddGlobalTestEnvironment(new running_app));

}  // namespace

// The reference is good for the whole run, but port and paths hold real values only once SetUp is
// done, so don't read them in static initialisers.
web_fixture& web() { return environment->fixture; }

platform::http::client_response request_to(unsigned short port, std::string_view method,
                                           std::string_view target, std::string_view header_lines,
                                           std::string_view body) {
  platform::http::header_list headers;
  for (std::size_t at = 0; at < header_lines.size();) {
    const auto end = header_lines.find("\r\n", at);
    const auto colon = header_lines.find(':', at);
    // A missing colon is npos, which is greater than any end, so this one test also catches a line
    // without a colon and a colon that belongs to a later line.
    if (end == std::string_view::npos || colon > end)
      throw std::invalid_argument("not a header line: " + std::string(header_lines.substr(at)));
    // For "Range: bytes=0-99\r\n" the colon is at 5, the value at 7 and the end at 17: the name is
    // 5 characters, the value 10, and the next line starts at 19. With an empty value the search
    // stops on the "\r", giving length 0.
    const auto value = header_lines.find_first_not_of(' ', colon + 1);
    headers.emplace_back(header_lines.substr(at, colon - at),
                         header_lines.substr(value, end - std::min(value, end)));
    at = end + 2;
  }
  // Read until the close, the application is done with the request when the answer is in.
  headers.emplace_back("Connection", "close");
  return test_support::exchange(port, std::string(method), target, std::move(headers),
                                std::string(body), true);
}

std::vector<std::string> web_fixture::log_lines() const {
  std::lock_guard lock(log_mutex);
  // Returns a copy made under the lock, so callers can walk it while the server goes on logging.
  return captured;
}

std::vector<std::string> web_fixture::log_lines(std::string_view mark) const {
  std::vector<std::string> out;
  // Works on the copy from the other overload, so the mutex is not held during the search. The
  // mark may stand anywhere in the line.
  for (auto& line : log_lines()) {
    if (line.find(mark) != std::string::npos) out.push_back(line);
  }
  return out;
}

void web_fixture::clear_log() {
  std::lock_guard lock(log_mutex);
  captured.clear();
}
