// Every resource kind is served from the one table of kinds: its details routes, the
// operations the details and workspace pages call, its labels on the pages and its type word.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "models/resource_kinds.hpp"
#include "tests/integration/browse/fixture.hpp"

namespace browse_test {
namespace {

namespace asio = boost::asio;

class KindsTest : public BrowseTest {
 protected:
  // The one catalog call that an operation of the table makes, called directly.
  template <class T>
  static std::string CallOf(asio::awaitable<T> call) {
    Catalog().answer({404, "{}"});
    asio::io_context io;
    std::optional<T> out;
    asio::co_spawn(
        io, [&]() -> asio::awaitable<void> { out = co_await std::move(call); }, asio::detached);
    io.run_for(std::chrono::seconds(10));
    if (!out) throw std::runtime_error("the call did not finish");
    auto targets = CallTargets();
    if (targets.size() != 1) throw std::runtime_error("expected one catalog call");
    return targets[0];
  }
};

std::string LowerFirst(std::string text) {
  text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

TEST_F(KindsTest, EveryKindIsServedFromTheTable) {
  ASSERT_EQ(models::ResourceKinds().size(), 4u);
  // A client of the same catalog as the portal's, for the calls each kind makes.
  const models::Config config = test_support::catalog_at(Catalog().port());
  const auto catalog = swagger::MakeZUCatalogAPI(config.ZuCatalogUrl, config.ZuCatalogToken);
  for (const models::ResourceKind& kind : models::ResourceKinds()) {
    SCOPED_TRACE(kind.word);
    EXPECT_EQ(models::FindResourceKind(kind.word), &kind);
    const std::string one = CallOf(kind.fetchOne(*catalog, swagger::Background(), "k-1"));
    const std::string many =
        CallOf(kind.fetchMany(*catalog, swagger::Background(), {"k-1", "k-2"}));
    const std::string details = "/details/" + kind.word + "/k-1";

    // The details page asks the kind's fetch-one operation and shows the record as this kind.
    Catalog().answer({200, Json(Resource("k-1", "Kind record"))});
    auto page = App().get(details);
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(CallTargets(), std::vector<std::string>{one});
    EXPECT_NE(At(page.body, "Kind record"), std::string::npos);
    EXPECT_NE(At(page.body, "rtype-" + kind.word), std::string::npos);

    // An unknown ID is named by the kind's label.
    Catalog().answer({404, "{}"});
    page = App().get(details);
    EXPECT_EQ(page.status, 404u);
    EXPECT_NE(At(page.body, "holds no " + LowerFirst(kind.singular) + " with this ID"),
              std::string::npos);

    // Adding sends the kind's word.
    Catalog().answer({200, "{}"});
    page = App().post_form(details);
    EXPECT_EQ(page.status, 303u);
    EXPECT_EQ(CallTargets(),
              std::vector<std::string>{"POST /v1/workspace/?id=k-1&rtype=" + kind.word});

    // The workspace fetches the kind's group with the kind's fetch-many operation.
    Catalog().script([&](const catalog_call& call) -> catalog_reply {
      if (call.target == "/v1/workspace/list")
        return {200, Json(boost::json::object{{kind.word, boost::json::array{"k-1", "k-2"}}})};
      return {200, "[]"};
    });
    page = App().get("/workspace");
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(CallTargets(), (std::vector<std::string>{"GET /v1/workspace/list",
                                                       "GET " + many.substr(many.find(' ') + 1)}));

    // Search results of the kind are counted under its plural label in the type facet.
    Catalog().answer({200, Json(boost::json::object{
                               {kind.word, boost::json::array{Resource("k-1", "Kind record")}}})});
    page = App().get("/search?q=k");
    EXPECT_NE(At(page.body, "href=\"/search?q=k&amp;kind=" + kind.word +
                                "\"><span class=\"facet-label\">" + kind.plural +
                                "</span> <span class=\"facet-count text-body-secondary\">1</span>"),
              std::string::npos);
    EXPECT_NE(At(page.body, "href=\"" + details + "\""), std::string::npos);
  }
}

TEST_F(KindsTest, OtherWordsAreNoKind) {
  for (const char* word : {"", "Data", "dataset", "computing ", "workflow"})
    EXPECT_EQ(models::FindResourceKind(word), nullptr) << word;
  EXPECT_EQ(App().get("/details/workflow/k-1").status, 404u);
}

}  // namespace
}  // namespace browse_test
