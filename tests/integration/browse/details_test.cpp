// The details pages and adding a resource to the workspace.
#include "models/resource_kinds.hpp"
#include "tests/integration/browse/fixture.hpp"

namespace browse_test {
namespace {

using DetailsTest = BrowseTest;

// One resource kind with a record for it, and what its page must and must not show. The word
// serves as path segment, as badge text and in the workflow link.
struct TypeCase {
  std::string word;
  boost::json::object record;
  std::vector<std::string> shown;         // texts the page must hold
  std::vector<std::string> hidden;        // texts it must not
  std::vector<std::string> lookups = {};  // catalog calls after the record's own
};

std::vector<TypeCase> TypeCases() {
  auto computing = Resource("c1", "Aligner", "https://logos.example/c1.png");
  computing["description"] = "Aligns reads to a reference.";
  computing["owner"] = "Genome lab";
  computing["license"] = "GPL-3.0";
  computing["price"] = 12;
  computing["execution_requirements"] = {
      {"cpus", 8}, {"ram", 32}, {"gpus", 2}, {"disk_io", "fast"}, {"parallel", true}};
  computing["repository"] = {{"url", "https://git.example/aligner"},
                             {"credentials", "s3cr3t-token"}};
  computing["Dinputs"] = boost::json::array{"reads.fastq"};
  computing["Doutputs"] = boost::json::array{"aligned.bam"};

  auto datacenter = Resource("dc1", "North site");
  datacenter["acronym"] = "NDC";
  datacenter["owner"] = "North university";
  datacenter["bookingPrice"] = 3000000000LL;
  datacenter["cpu"] = {{"architecture", "x86_64"}, {"cores", 64}, {"platform", "EPYC"}};
  datacenter["gpu"] = boost::json::array{
      {{"model", "A100"}, {"memory", 80}, {"cuda_cores", 6912}, {"tensor_cores", 432}}};
  datacenter["ram"] = {{"size", 512}, {"ecc", true}};
  datacenter["hosts"] = boost::json::array{"node1.north.example", "node2.north.example"};

  auto storage = Resource("s1", "Cold store");
  storage["DCacronym"] = "NDC";
  storage["size"] = 500;
  storage["redundancy"] = "RAID 6";
  storage["encryption"] = true;
  storage["throughput"] = "10 Gb/s";
  storage["bookingPrice"] = 40;

  auto data = Resource("d1", "Sea temperatures");
  data["dtype"] = "netcdf";
  data["location"] = "https://data.example/sst";
  data["protocol"] = boost::json::array{"https", "s3"};
  data["example"] = "sst[0] = 12.5";

  return {
      {"computing",
       computing,
       {"Aligner", "Aligns reads to a reference.", "Genome lab", "GPL-3.0",
        "<dd class=\"col-sm-8\">8 cores</dd>", "<dd class=\"col-sm-8\">32 GiB</dd>",
        "<dd class=\"col-sm-8\">2 GPUs</dd>", "fast", "<code>reads.fastq</code>",
        "<code>aligned.bam</code>", "href=\"https://git.example/aligner\"", "needs credentials",
        "src=\"https://logos.example/c1.png\"", "€0.12"},
       {"s3cr3t-token"},
       {"GET /v1/data/multi/%5Breads.fastq%20aligned.bam%5D"}},
      {"datacenter",
       datacenter,
       {"North site", "NDC", "North university", "€30,000,000.00", "x86_64", "EPYC", "64 cores",
        "A100", "80 GiB", "6,912", "432", "512 GiB", "node2.north.example"},
       {},
       {"GET /v1/search/byWord?word=NDC"}},
      {"storage",
       storage,
       {"Cold store", "NDC", "500 GiB", "RAID 6", "<dd class=\"col-sm-8\">Yes</dd>", "10 Gb/s",
        "€0.40"},
       {},
       {"GET /v1/search/byWord?word=NDC"}},
      {"data",
       data,
       {"Sea temperatures", "netcdf", "https://data.example/sst", ">s3<", "sst[0] = 12.5"},
       {}},
  };
}

TEST_F(DetailsTest, GetFetchesTheRecordOfTheRouteTypeOnceAndShowsIt) {
  for (const auto& c : TypeCases()) {
    SCOPED_TRACE(c.word);
    Catalog().answer({200, Json(c.record)});
    const std::string id = boost::json::value_to<std::string>(c.record.at("ID"));
    auto page = App().get("/details/" + c.word + "/" + id);
    EXPECT_EQ(page.status, 200u);
    std::vector<std::string> calls{"GET /v1/" + c.word + "/" + id};
    calls.insert(calls.end(), c.lookups.begin(), c.lookups.end());
    EXPECT_EQ(CallTargets(), calls);
    // The badge names the kind.
    EXPECT_NE(At(page.body, "<span class=\"badge rtype rtype-" + c.word + " mb-2\">" +
                                models::FindResourceKind(c.word)->singular + "</span>"),
              std::string::npos);
    for (const auto& text : c.shown) EXPECT_NE(At(page.body, text), std::string::npos) << text;
    for (const auto& text : c.hidden) EXPECT_EQ(At(page.body, text), std::string::npos) << text;
    // Adding posts back to this very path.
    EXPECT_NE(At(page.body, "<form method=\"post\">"), std::string::npos);
    EXPECT_NE(At(page.body, "Add to workspace"), std::string::npos);
    EXPECT_NE(At(page.body, "href=\"/workflow#add=" + c.word + ":" + id + ":"), std::string::npos);
    EXPECT_TRUE(App().take_texts().empty());
  }
}

// The portal decodes the ID to "a b?c" and encodes it again for the catalog. A bare question mark
// would cut the path there and start a query.
TEST_F(DetailsTest, TheIdGoesToTheCatalogAsOneSegmentWhateverTheRecordIs) {
  // The computing route asks the computing operation, even for an ID of another type.
  Catalog().answer({200, Json(Resource("a b?c", "Odd"))});
  auto page = App().get("/details/computing/a%20b%3Fc");
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/computing/a%20b%3Fc"});
}

// An ID of dots reaches the catalog as that ID, never as a step up or across its paths.
TEST_F(DetailsTest, DotSegmentIdsGoOutPercentEncoded) {
  // One or two dots are path steps to URL parsers, so they go out as %2E, in capitals even when
  // they came in as %2e. Three dots have no such meaning and stay as they are.
  for (const auto& [path, target] : {std::pair{"/details/data/%2E", "GET /v1/data/%2E"},
                                     std::pair{"/details/data/%2e%2e", "GET /v1/data/%2E%2E"},
                                     std::pair{"/details/data/...", "GET /v1/data/..."}}) {
    SCOPED_TRACE(path);
    Catalog().answer({200, Json(Resource("x", "Dots"))});
    App().get(path);
    EXPECT_EQ(CallTargets(), std::vector<std::string>{target});
  }
}

// The link takes its ID from the record and not from the route, so id:1&x appears although the
// page was asked for as id1. Colons part the kind, ID and name, so a colon inside a part must
// become %3A.
TEST_F(DetailsTest, WorkflowLinkEncodesItsParts) {
  Catalog().answer({200, Json(Resource("id:1&x", "Deep sea: temps & salinity"))});
  auto page = App().get("/details/data/id1");
  EXPECT_NE(At(page.body,
               "href=\"/workflow#add=data:id%3A1%26x:Deep%20sea%3A%20temps%20%26%20salinity\""),
            std::string::npos)
      << page.body;
}

// A failed read is answered with a page in the site frame and leaves the log empty, unlike a
// failed add, which logs a warning.
TEST_F(DetailsTest, FailedFetchAnswersAPageWithoutLogging) {
  struct Case {
    std::string what;
    catalog_reply reply;
    unsigned status;
    std::string title;
  };
  // An unknown ID keeps its 404; the other failures become 502. The redirect counts as a failure
  // and is not followed: the single call expected below would otherwise be two.
  const std::vector<Case> cases = {
      {"unknown ID", {404, R"({"error":"not found"})"}, 404, "Resource not found"},
      {"catalog error", {500, "boom"}, 502, "Catalog unavailable"},
      {"redirect", {302, ""}, 502, "Catalog unavailable"},
      {"undecodable answer", {200, "{broken"}, 502, "Catalog unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Catalog().answer(c.reply);
    auto page = App().get("/details/storage/s9");
    EXPECT_EQ(page.status, c.status);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(IsFailurePage(page.body, c.title)) << page.body;
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"GET /v1/storage/s9"});
    EXPECT_TRUE(App().take_texts().empty());
  }
}

// Each kind has a sentence of its own, as languages inflect the kind's name.
TEST_F(DetailsTest, ARecordNotFoundIsNamedByItsKindInThePagesLanguage) {
  struct Case {
    std::string word, lang, message;
  };
  const std::vector<Case> cases = {
      {"data", "en", "The catalog holds no data set with this ID. It may have been removed."},
      {"storage", "en", "The catalog holds no storage offer with this ID."},
      {"data", "de", "Der Katalog enthält keinen Datensatz mit dieser ID."},
      {"computing", "de", "Der Katalog enthält keine Recheneinheit mit dieser ID."},
      {"datacenter", "de", "Der Katalog enthält kein Rechenzentrum mit dieser ID."},
      {"datacenter", "fr",
       "Le catalogue ne contient aucun centre de données avec cet identifiant."},
      {"storage", "fr", "Le catalogue ne contient aucune offre de stockage avec cet identifiant."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word + " in " + c.lang);
    Catalog().answer({404, R"({"error":"not found"})"});
    auto page = App().get("/details/" + c.word + "/x9?lang=" + c.lang);
    EXPECT_EQ(page.status, 404u);
    EXPECT_NE(At(page.body, c.message), std::string::npos) << page.body;
  }
}

TEST_F(DetailsTest, FetchWithCatalogDownAnswers502) {
  CatalogDown();
  auto page = App().get("/details/data/d1");
  EXPECT_EQ(page.status, 502u);
  EXPECT_NE(At(page.body, "Catalog unavailable"), std::string::npos);
  EXPECT_TRUE(App().take_texts().empty());
}

// The catalog's 201 with an empty body is enough for success. The 303 makes the browser load the
// workspace with GET, so reloading that page does not add the resource again.
TEST_F(DetailsTest, PostAddsTheResourceWithItsTypeAndShowsTheWorkspace) {
  for (const std::string word : {"computing", "data", "datacenter", "storage"}) {
    SCOPED_TRACE(word);
    Catalog().answer({201, ""});
    auto answer = App().post_form("/details/" + word + "/abc");
    EXPECT_EQ(answer.status, 303u);
    EXPECT_EQ(answer.header("Location"), "/workspace");
    EXPECT_EQ(CallTargets(), std::vector<std::string>{"POST /v1/workspace/?id=abc&rtype=" + word});
    EXPECT_TRUE(App().take_texts().empty());
  }
}

// The query and the form both name another type and ID, and both must lose to the route: the
// catalog is asked to add abc as data.
TEST_F(DetailsTest, PostTypeComesFromTheRouteOnly) {
  Catalog().answer({200, ""});
  auto answer = App().post_form("/details/data/abc?rtype=storage&id=zzz", "rtype=computing&id=yyy");
  EXPECT_EQ(answer.status, 303u);
  EXPECT_EQ(CallTargets(), std::vector<std::string>{"POST /v1/workspace/?id=abc&rtype=data"});
}

TEST_F(DetailsTest, FailedAddLogsOneWarningAndAnswers502) {
  Catalog().answer({500, "boom"});
  auto answer = App().post_form("/details/storage/abc");
  EXPECT_EQ(answer.status, 502u);
  EXPECT_NE(At(answer.body, "Not added to your workspace"), std::string::npos);
  EXPECT_EQ(Catalog().calls().size(), 1u);
  EXPECT_EQ(App().take_warnings(), std::vector<std::string>{"500 Internal Server Error"});

  CatalogDown();
  answer = App().post_form("/details/data/abc");
  EXPECT_EQ(answer.status, 502u);
  auto warnings = App().take_warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_FALSE(warnings[0].empty());
}

}  // namespace
}  // namespace browse_test
