/*
 * Checks how a router picks a route for a method and path, which action that route then gives, and
 * which registrations it refuses. Routes come from add, where a mapping string ties methods to
 * named actions, or from mount, which puts a prefix before a table of declared routes. A match
 * carries the route and the id taken from the path; the route then makes a controller and names
 * the action for the method, or gives null when the verb handler is to answer. RunRoute takes that
 * whole path once, with a Journal recording what ran. Services have to be provided before the
 * routes whose controllers need them.
 */
#include "platform/web/router.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::web::router;
namespace asio = boost::asio;

// The actions do nothing, as the tests look at which route and action were chosen. Actions for
// routes without an id take no argument, while those of ItemsController may take the id as a
// string.
struct PageController : platform::web::controller {
  static constexpr std::string_view controller_name = "PageController";
  asio::awaitable<void> Connect() { co_return; }
  asio::awaitable<void> Save() { co_return; }
};

struct ItemsController : platform::web::controller {
  static constexpr std::string_view controller_name = "ItemsController";
  asio::awaitable<void> Show(std::string) { co_return; }
  asio::awaitable<void> Submit(std::string) { co_return; }
  asio::awaitable<void> List() { co_return; }
};

// The match found the route of this pattern with this ID; no route for a null pattern.
void ExpectMatch(const std::optional<platform::web::route_match>& m, const char* pattern,
                 const std::string& id) {
  if (!pattern) {
    EXPECT_FALSE(m);
    return;
  }
  // This ends the helper before m is dereferenced, but not the test that called it.
  ASSERT_TRUE(m);
  EXPECT_EQ(m->route->pattern, pattern);
  EXPECT_EQ(m->id, id);
}

// The table of routes that the matching tests share. A route added without a mapping is a verb
// route: it carries no named action.
router make_router() {
  router r;
  r.add<PageController>("/");
  r.add<PageController>("/search");
  // A mapping reads "method:Action", with methods in lower case, and the action is looked up by
  // name in the list that follows.
  r.add<PageController>("/oidc", "get:Connect", {{"Connect", &PageController::Connect}});
  r.add<PageController>("/workflow/save", "*:Save", {{"Save", &PageController::Save}});
  // A semicolon parts the entries and a comma the methods of one entry, so POST and PUT run Save
  // and GET runs Connect.
  r.add<PageController>("/two", "post,put:Save;get:Connect",
                        {{"Save", &PageController::Save}, {"Connect", &PageController::Connect}});
  // Both rows have the same pattern and differ in method, so a GET has to pass over Submit,
  // declared first, and reach Show.
  r.mount<ItemsController>("/details",
                           {
                               {"Submit", "/data/:id", {"POST"}, &ItemsController::Submit},
                               {"Show", "/data/:id", {"GET"}, &ItemsController::Show},
                           });
  // The prefix and "/" join to the pattern "/workspace/", which answers the path with or without
  // its closing slash.
  r.mount<ItemsController>("/workspace", {{"List", "/", {"GET"}, &ItemsController::List}});
  // Registered before the routes it stands behind: the order decides nothing.
  r.mount<ItemsController>("/api", {{"List", "/*", {"GET"}, &ItemsController::List}});
  r.mount<ItemsController>("/api", {{"Show", "/data/:id", {"GET"}, &ItemsController::Show}});
  // "/api/data/7/more/deep" lands here with id "7", while "/api/data/7" belongs to the route
  // without the star.
  r.mount<ItemsController>("/api", {{"List", "/data/:id/*", {"GET"}, &ItemsController::List}});
  return r;
}

struct match_case {
  const char* method;
  const char* path;
  const char* pattern;  // null: no route
  const char* id;
};

TEST(Router, MatchesByMethodAndPath) {
  const auto r = make_router();
  const match_case cases[] = {
      {"GET", "/", "/", ""},
      {"GET", "", "/", ""},
      {"POST", "/", "/", ""},  // verb routes answer every method; the verb picks the handler
      {"BREW", "/", nullptr, ""},
      {"GET", "/search", "/search", ""},
      {"GET", "/search/", "/search", ""},
      {"GET", "//search//", "/search", ""},
      {"GET", "/Search", nullptr, ""},
      {"GET", "/search/x", nullptr, ""},
      {"GET", "/oidc", "/oidc", ""},
      {"POST", "/oidc", nullptr, ""},
      {"PUT", "/workflow/save", "/workflow/save", ""},
      {"HEAD", "/workflow/save", "/workflow/save", ""},
      {"UNLOCK", "/workflow/save", "/workflow/save", ""},
      {"PUT", "/two", "/two", ""},
      {"DELETE", "/two", nullptr, ""},
      {"GET", "/details/data/abc", "/details/data/:id", "abc"},
      {"POST", "/details/data/abc", "/details/data/:id", "abc"},
      {"GET", "/details//data/abc/", "/details/data/:id", "abc"},
      {"GET", "/details/data/a b%2F", "/details/data/:id", "a b%2F"},  // already decoded text
      {"PUT", "/details/data/abc", nullptr, ""},
      {"GET", "/details/data", nullptr, ""},
      {"GET", "/details/data/", nullptr, ""},
      {"GET", "/details/data/a/b", nullptr, ""},
      {"GET", "/details/other/abc", nullptr, ""},
      {"GET", "/workspace", "/workspace/", ""},
      {"GET", "/workspace/", "/workspace/", ""},
      {"POST", "/workspace", nullptr, ""},
      {"GET", "/api/data/7", "/api/data/:id", "7"},
      {"GET", "/api/data/7/more/deep", "/api/data/:id/*", "7"},
      {"GET", "/api/data", "/api/*", ""},
      {"GET", "/api/other/x/y", "/api/*", ""},
      {"GET", "/api", "/api/*", ""},
      {"GET", "/apis/x", nullptr, ""},
      {"POST", "/api/other", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // match takes a path that is already decoded, so the "%2F" in one of the rows stays in the id
    // as it is.
    ExpectMatch(r.match(c.method, c.path), c.pattern, c.id);
  }
}

// Splitting first keeps an encoded slash inside its segment: "x%2Fy" is one segment and gives the
// id "x/y". Decoding first would make two segments of it and miss the route. A plus sign stays a
// plus, and a malformed escape matches nothing.
TEST(Router, RawPathsAreSplitBeforeEachSegmentIsDecoded) {
  const auto r = make_router();
  struct Case {
    const char* raw_path;
    const char* pattern;  // null: no route
    std::string id;
  };
  const std::vector<Case> cases = {
      {"/details/data/x%2Fy", "/details/data/:id", "x/y"},
      {"/details/d%61ta/abc", "/details/data/:id", "abc"},
      {"/details//data/a%20b+c", "/details/data/:id", "a b+c"},
      {"/details/data/caf%C3%A9%25", "/details/data/:id", "caf\xc3\xa9%"},
      {"/details/data%2Fabc", nullptr, ""},  // one segment, not two
      {"/details/data/a%2", nullptr, ""},    // a bad escape
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw_path);
    ExpectMatch(platform::web::match_raw_path(r, "GET", c.raw_path), c.pattern, c.id);
  }
}

TEST(Router, DeclaredRoutesPickTheirAction) {
  const auto r = make_router();
  auto get = r.match("GET", "/details/data/x");
  auto post = r.match("POST", "/details/data/x");
  ASSERT_TRUE(get && post);
  // action_for gives a pointer, null when the method has no action, so it is checked before the
  // name in first is read.
  ASSERT_TRUE(get->route->action_for("GET"));
  EXPECT_EQ(get->route->action_for("GET")->first, "Show");
  EXPECT_EQ(post->route->action_for("POST")->first, "Submit");
  // An overridden method finds no action on a declared route: the verb handler answers.
  EXPECT_EQ(post->route->action_for("PUT"), nullptr);
  EXPECT_EQ(post->route->controller_name, "ItemsController");
}

TEST(Router, MappingStrings) {
  const auto r = make_router();
  auto star = r.match("DELETE", "/workflow/save");
  ASSERT_TRUE(star);
  ASSERT_TRUE(star->route->action_for("DELETE"));
  EXPECT_EQ(star->route->action_for("DELETE")->first, "Save");
  // The star stands for the whole set of recognised methods, the same 16 that RecognisedMethods
  // lists; a method added there changes this count.
  EXPECT_EQ(star->route->methods.size(), 16u);
  EXPECT_FALSE(star->route->verb_route);

  auto two = r.match("POST", "/two");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->route->action_for("POST")->first, "Save");
  EXPECT_EQ(two->route->action_for("PUT")->first, "Save");
  EXPECT_EQ(two->route->action_for("GET")->first, "Connect");
  EXPECT_EQ(two->route->action_for("PATCH"), nullptr);

  auto verb = r.match("PATCH", "/");
  ASSERT_TRUE(verb);
  EXPECT_TRUE(verb->route->verb_route);
  // On a verb route null does not mean a refusal: the caller runs the verb handler instead, as
  // RunRoute does.
  EXPECT_EQ(verb->route->action_for("PATCH"), nullptr);
}

TEST(Router, BadRegistrationsThrow) {
  const char* bad_mappings[] = {"get:Nope", "get", "brew:Connect", ":Connect",
                                "get:",     ";",   "get,:Connect"};
  // The mappings fail, in order, for an unknown action, a missing colon, an unknown method, no
  // method, no action, an empty entry and an empty method within a list. Each gets a fresh router,
  // so no earlier registration can be the cause.
  for (const char* mapping : bad_mappings) {
    SCOPED_TRACE(mapping);
    router r;
    EXPECT_THROW(r.add<PageController>("/x", mapping, {{"Connect", &PageController::Connect}}),
                 std::invalid_argument);
  }
  router r;
  // A pattern may hold one parameter, which needs a name, and a star may stand only at the end.
  EXPECT_THROW(r.add<PageController>("/a/:id/:other"), std::invalid_argument);
  EXPECT_THROW(r.add<PageController>("/a/:"), std::invalid_argument);
  EXPECT_THROW(r.add<PageController>("/a/*/b"), std::invalid_argument);
  // Declared routes want their methods in capitals, unlike mapping strings, and at least one of
  // them.
  EXPECT_THROW(r.mount<ItemsController>("/d", {{"Show", "/:id", {"get"}, &ItemsController::Show}}),
               std::invalid_argument);
  EXPECT_THROW(r.mount<ItemsController>("/d", {{"Show", "/:id", {}, &ItemsController::Show}}),
               std::invalid_argument);
}

// What the controllers of one application share; they write down each action they run.
struct Journal {
  std::vector<std::string> entries;
};

// services_type tells the router which provided object to hand to the constructor first; arguments
// given to add_made_with follow it.
struct JournalController : platform::web::controller {
  static constexpr std::string_view controller_name = "JournalController";
  using services_type = Journal;
  JournalController(Journal& journal, std::string made_with = "")
      : journal_(journal), made_with_(std::move(made_with)) {}
  asio::awaitable<void> Get() override { return Note("Get"); }
  // The text is taken by value because a coroutine keeps its parameters in its frame. Get passes a
  // temporary that is gone before the body runs, so a reference would dangle.
  asio::awaitable<void> Note(std::string what) {
    journal_.entries.push_back(made_with_ + what);
    co_return;
  }

 private:
  // Held by reference, so the journal has to outlive the controllers made with it.
  Journal& journal_;
  std::string made_with_;
};

// Makes the controller of the route that matches, as the request cycle does, and runs the
// action for the method.
void RunRoute(const router& r, std::string_view method, std::string_view path) {
  auto m = r.match(method, path);
  ASSERT_TRUE(m);
  // The controller has to live until io.run returns, since the coroutine works on it.
  auto c = m->route->make();
  const auto* action = m->route->action_for(method);
  asio::io_context io;
  // co_spawn only queues the coroutine, and io.run carries it out. Without a named action Get is
  // called whatever the method, which suits the verb routes used here because they are asked with
  // GET.
  asio::co_spawn(io, action ? action->second(*c, m->id) : c->Get(), asio::detached);
  io.run();
}

TEST(Router, ControllersAreMadeWithTheProvidedServicesAndTheirRoutesArguments) {
  Journal journal;
  router r;
  // This comes before the routes, as adding a route whose controller needs a service that is not
  // yet provided throws.
  r.provide(journal);
  r.add<JournalController>("/plain");
  r.add_made_with<JournalController>("/made", "", {}, std::string("made:"));
  r.add_made_with<JournalController>("/any", "*:Get", {{"Get", &JournalController::Get}},
                                     std::string("any:"));
  // A declared route bound, where it is declared, to what it stands for.
  const std::string kind = "data";
  r.mount<JournalController>(
      "/details", {{"Show", "/data/:id", {"GET"}, [kind](JournalController& c, std::string id) {
                      return c.Note(kind + " " + id);
                    }}});
  RunRoute(r, "GET", "/plain");
  RunRoute(r, "GET", "/made");
  RunRoute(r, "MKCOL", "/any");
  RunRoute(r, "GET", "/details/data/d1");
  // "/plain" leaves made_with_ empty and gives "Get", "/made" puts "made:" before it, MKCOL
  // reaches Get through the star, and the bound action joins "data" and the id "d1".
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"Get", "made:Get", "any:Get", "data d1"}));
  EXPECT_TRUE(r.match("GET", "/made")->route->verb_route);
}

TEST(Router, AControllerNeedsItsServicesProvidedBeforeItsRoutes) {
  router none;
  EXPECT_THROW(none.add<JournalController>("/x"), std::logic_error);
  struct Other {
  } other;
  router wrong;
  // Services are told apart by type, so providing some other object does not satisfy the
  // controller.
  wrong.provide(other);
  EXPECT_THROW(wrong.add<JournalController>("/x"), std::logic_error);
  // Controllers that take no services need none.
  EXPECT_NO_THROW(none.add<PageController>("/y"));
}

// The comparison is exact: lower-case "get" and the longer "GETS" are refused, and so is the empty
// string.
TEST(Router, RecognisedMethods) {
  for (const char* m :
       {"GET", "POST", "PUT", "DELETE", "PATCH", "OPTIONS", "HEAD", "TRACE", "CONNECT", "MKCOL",
        "COPY", "MOVE", "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK"}) {
    EXPECT_TRUE(platform::web::is_recognised_method(m)) << m;
  }
  for (const char* m : {"BREW", "get", "", "GETS", "SEARCH"}) {
    EXPECT_FALSE(platform::web::is_recognised_method(m)) << m;
  }
}

}  // namespace
