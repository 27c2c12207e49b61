// The catalog clients built from the catalog's address and token: the process-wide one and a
// portal's own.
#include <gtest/gtest.h>

#include "api-client/zu-catalog/client.hpp"

namespace swagger {
namespace {

TEST(CreateZUCatalogAPI, BuildsTheSharedClientFromTheConfiguration) {
  CreateZUCatalogAPI("catalog.local:49618", "jwt.token.value");
  ASSERT_TRUE(ZUCatalogAPI);
  const Configuration& cfg = *ZUCatalogAPI->cfg;
  EXPECT_EQ(cfg.BasePath, "http://catalog.local:49618/v1");
  EXPECT_EQ(cfg.DefaultHeader,
            (std::map<std::string, std::string>{{"authorization", "jwt.token.value"}}));
  EXPECT_EQ(cfg.Host, "");
  EXPECT_EQ(cfg.Scheme, "");
  EXPECT_EQ(cfg.UserAgent, "");
  EXPECT_EQ(cfg.HTTPClient, &platform::http::default_client());
  // Every handle reaches the one client.
  EXPECT_EQ(ZUCatalogAPI->common.client, ZUCatalogAPI.get());
  EXPECT_EQ(ZUCatalogAPI->SearchApi.client, ZUCatalogAPI.get());
  EXPECT_EQ(ZUCatalogAPI->WorkflowApi.client, ZUCatalogAPI.get());

  // A second call replaces the first client.
  const APIClient* first = ZUCatalogAPI.get();
  CreateZUCatalogAPI("catalog.local:49618", "");
  EXPECT_NE(ZUCatalogAPI.get(), first);
  EXPECT_EQ(ZUCatalogAPI->cfg->DefaultHeader.at("authorization"), "");
}

// A portal's own client: the same configuration, and the process-wide one left alone.
TEST(MakeZUCatalogAPI, BuildsAClientOfItsOwn) {
  CreateZUCatalogAPI("catalog.local:49618", "shared");
  const APIClient* shared = ZUCatalogAPI.get();
  const auto own = MakeZUCatalogAPI("127.0.0.1:9", "own");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->cfg->BasePath, "http://127.0.0.1:9/v1");
  EXPECT_EQ(own->cfg->DefaultHeader.at("authorization"), "own");
  EXPECT_EQ(own->SearchApi.client, own.get());
  EXPECT_EQ(ZUCatalogAPI.get(), shared);
  EXPECT_EQ(ZUCatalogAPI->cfg->DefaultHeader.at("authorization"), "shared");
}

}  // namespace
}  // namespace swagger
