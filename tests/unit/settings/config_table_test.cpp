// The portal's layered keys read through their table.
#include "models/config_table.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace {

// Feeds small JSON objects to the setting table as its single layer, then checks the two records
// it fills and the warnings it returns. Each read starts from fresh records, so nothing carries
// over between tests or rows. Together the tests pin which inputs fall back to a default silently,
// which also warn, and which are taken as they are.
struct Read {
  models::Config Catalog;
  models::PortalSettings Site;
  std::vector<std::string> Warnings;
};

// The table writes through targets into the records inside read, so read has to exist first. The
// text must hold a JSON object: as_object throws on other JSON, which fails the test before the
// table reads anything.
Read ReadLayer(const char* json) {
  platform::conf::layered layers;
  layers.push(boost::json::parse(json).as_object());
  Read read;
  models::ConfigTargets targets{read.Catalog, read.Site};
  read.Warnings = models::ConfigTable().read(layers, targets);
  return read;
}

}  // namespace

// With nothing set, each field holds what its row documents, which for the page and sign-in
// settings is also the record's own default.
TEST(ConfigTable, NothingSetGivesTheDocumentedDefaults) {
  const Read read = ReadLayer("{}");
  EXPECT_TRUE(read.Warnings.empty());
  EXPECT_EQ(read.Catalog.ZuCatalogUrl, "127.0.0.1:49618");
  EXPECT_EQ(read.Catalog.ZuCatalogToken, "");
  // Comparing with a fresh record instead of literals makes the test fail when a row's default and
  // the member's initial value drift apart.
  const models::PortalSettings fresh;
  EXPECT_EQ(read.Site.Website, fresh.Website);
  EXPECT_EQ(read.Site.Email, fresh.Email);
  EXPECT_EQ(read.Site.OidcIssuerHost, fresh.OidcIssuerHost);
  EXPECT_EQ(read.Site.OidcRedirectHost, fresh.OidcRedirectHost);
  EXPECT_EQ(read.Site.OidcClientSecret, fresh.OidcClientSecret);
  EXPECT_EQ(read.Site.WorkflowSaveLimit, fresh.WorkflowSaveLimit);
  EXPECT_EQ(read.Site.OidcPendingKey, fresh.OidcPendingKey);
  EXPECT_EQ(read.Site.PortalUrl, fresh.PortalUrl);
  EXPECT_EQ(read.Site.GraphFile, fresh.GraphFile);
}

TEST(ConfigTable, EveryKeyReachesItsField) {
  // The values all differ, so a row that wrote to another row's field would show. The limit
  // arrives as text and is stored as a number, and the foreign key must pass without a warning.
  const Read read = ReadLayer(R"({"zu-catalog": "cat:1", "zu-catalog-token": "t",
      "website": "https://w.example", "email": "e@example", "oidc-issuer-host": "idp",
      "oidc-redirect-host": "portal", "oidc-client-secret": "s", "workflow-save-limit": "1024",
      "oidc-pending-key": "k", "portal-url": "https://p.example", "graph-file": "/tmp/g.xml",
      "another-programs-key": "left alone"})");
  EXPECT_TRUE(read.Warnings.empty());
  EXPECT_EQ(read.Catalog.ZuCatalogUrl, "cat:1");
  EXPECT_EQ(read.Catalog.ZuCatalogToken, "t");
  EXPECT_EQ(read.Site.Website, "https://w.example");
  EXPECT_EQ(read.Site.Email, "e@example");
  EXPECT_EQ(read.Site.OidcIssuerHost, "idp");
  EXPECT_EQ(read.Site.OidcRedirectHost, "portal");
  EXPECT_EQ(read.Site.OidcClientSecret, "s");
  EXPECT_EQ(read.Site.WorkflowSaveLimit, 1024u);
  EXPECT_EQ(read.Site.OidcPendingKey, "k");
  EXPECT_EQ(read.Site.PortalUrl, "https://p.example");
  EXPECT_EQ(read.Site.GraphFile, "/tmp/g.xml");
}

TEST(ConfigTable, EmptyAndMalformedValues) {
  struct Row {
    const char* json;
    std::uint64_t limit;
    std::string graph;
    std::string website;
    std::string warning;  // empty: none
  };
  // An empty string counts as unset for the limit and the graph file, yet is kept as a real value
  // for the website. "0" and "12k" keep 8388608 and warn. The JSON number 12 and the boolean true
  // are not strings, and both fall back silently.
  const Row rows[] = {
      {R"({"workflow-save-limit": "", "graph-file": "", "website": ""})", 8388608, "graph.xml", "",
       ""},
      {R"({"workflow-save-limit": "0"})", 8388608, "graph.xml", "https://www.example.org",
       R"(workflow-save-limit "0" is not a number of bytes: keeping 8388608)"},
      {R"({"workflow-save-limit": "12k"})", 8388608, "graph.xml", "https://www.example.org",
       R"(workflow-save-limit "12k" is not a number of bytes: keeping 8388608)"},
      {R"({"workflow-save-limit": 12, "graph-file": true})", 8388608, "graph.xml",
       "https://www.example.org", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    const Read read = ReadLayer(row.json);
    EXPECT_EQ(read.Site.WorkflowSaveLimit, row.limit);
    EXPECT_EQ(read.Site.GraphFile, row.graph);
    EXPECT_EQ(read.Site.Website, row.website);
    if (row.warning.empty()) {
      EXPECT_TRUE(read.Warnings.empty());
    } else {
      // Asserted, not expected, because the next check indexes the list.
      ASSERT_EQ(read.Warnings.size(), 1u);
      EXPECT_EQ(read.Warnings[0], row.warning);
    }
  }
}
