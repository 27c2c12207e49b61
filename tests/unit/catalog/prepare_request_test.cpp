#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/headers.hpp"
#include "api-client/zu-catalog/record_body.hpp"
#include "platform/http/multipart.hpp"

namespace swagger {
namespace {

using platform::http::form_values;
using platform::http::header_list;

class PrepareRequest : public ::testing::Test {
 protected:
  PrepareRequest() {
    auto cfg = std::make_shared<Configuration>();
    cfg->BasePath = "http://127.0.0.1:9/v1";
    cfg->DefaultHeader["authorization"] = "eyJ.token.sig";
    client = std::make_unique<APIClient>(cfg);
  }

  PreparedRequest prepare(const Context* ctx, const std::string& method, const Body* body = nullptr,
                          form_values query = {}, form_values form = {}, std::string file_name = "",
                          std::string file_bytes = "") {
    return client->prepareRequest(ctx, client->cfg->BasePath + "/x", method, body, headers, query,
                                  form, file_name, file_bytes);
  }

  std::unique_ptr<APIClient> client;
  HeaderParams headers;
};

TEST_F(PrepareRequest, PlainGetCarriesOnlyTheDefaultAuthorization) {
  const Context ctx = Background();
  PreparedRequest r = prepare(&ctx, "GET");
  ASSERT_FALSE(r.err) << r.err.Error();
  ASSERT_TRUE(r.request);
  EXPECT_EQ(r.request->method, "GET");
  EXPECT_EQ(r.request->url, "http://127.0.0.1:9/v1/x");
  EXPECT_EQ(r.request->headers, (header_list{{"Authorization", "eyJ.token.sig"}}));
  EXPECT_FALSE(r.request->has_body);
  EXPECT_EQ(r.request->body, "");
}

TEST_F(PrepareRequest, EmptyTokenStillSendsTheHeader) {
  client->cfg->DefaultHeader["authorization"] = "";
  PreparedRequest r = prepare(nullptr, "POST");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->headers, (header_list{{"Authorization", ""}}));
  EXPECT_TRUE(r.request->has_body);  // a POST declares its zero length
}

TEST_F(PrepareRequest, QueryKeysAscendWithFormEscaping) {
  form_values query;
  query["word"] = {"big data & more"};
  query["b"] = {"2", "1"};
  query["a"] = {""};
  PreparedRequest r = prepare(nullptr, "GET", nullptr, query);
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->url, "http://127.0.0.1:9/v1/x?a=&b=2&b=1&word=big+data+%26+more");
}

TEST_F(PrepareRequest, QueryParametersJoinTheQueryTheUrlHas) {
  form_values query;
  query["a"] = {"2"};
  query["c"] = {"3"};
  PreparedRequest r = client->prepareRequest(nullptr, "http://h/v1/x?c=1&a=1", "GET", nullptr,
                                             headers, query, {}, "", "");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->url, "http://h/v1/x?a=1&a=2&c=1&c=3");

  PreparedRequest bad =
      client->prepareRequest(nullptr, "http://h/x?a=%zz", "GET", nullptr, headers, {}, {}, "", "");
  EXPECT_TRUE(bad.err);
}

TEST_F(PrepareRequest, AnUnparsableUrlFails) {
  PreparedRequest r =
      client->prepareRequest(nullptr, "http://[::1/x", "GET", nullptr, headers, {}, {}, "", "");
  ASSERT_TRUE(r.err);
  EXPECT_FALSE(r.request);
  EXPECT_NE(r.err.Error().find("http://[::1/x"), std::string::npos);
}

TEST_F(PrepareRequest, HeaderParamsInCanonicalFormThenHostAgentAndDefaults) {
  headers["x-request-ID"] = "1";
  headers["ACCEPT"] = "application/json";
  client->cfg->Host = "catalog.example";
  client->cfg->UserAgent = "zuscout/1";
  client->cfg->DefaultHeader["x-extra"] = "e";
  PreparedRequest r = prepare(nullptr, "GET");
  ASSERT_FALSE(r.err) << r.err.Error();
  EXPECT_EQ(r.request->headers, (header_list{{"Accept", "application/json"},
                                             {"X-Request-Id", "1"},
                                             {"Host", "catalog.example"},
                                             {"User-Agent", "zuscout/1"},
                                             {"Authorization", "eyJ.token.sig"},
                                             {"X-Extra", "e"}}));
}

TEST_F(PrepareRequest, AccessTokenFromTheContextComesBeforeTheDefault) {
  const Context ctx = Background().WithValue(ContextAccessToken, std::string("ctx-token"));
  PreparedRequest r = prepare(&ctx, "GET");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->headers, (header_list{{"Authorization", "Bearer ctx-token"},
                                             {"Authorization", "eyJ.token.sig"}}));
}

TEST_F(PrepareRequest, BasicAuthAndTokenSourceReplaceEarlierValues) {
  headers["Authorization"] = "from params";
  const Context basic =
      Background().WithValue(ContextBasicAuth, BasicAuth{"Aladdin", "open sesame"});
  PreparedRequest r = prepare(&basic, "GET");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->headers,
            (header_list{{"Authorization", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
                         {"Authorization", "eyJ.token.sig"}}));

  const TokenSource source = [] { return TokenResult{{"tok", ""}, {}}; };
  const Context oauth = Background().WithValue(ContextOAuth2, source);
  r = prepare(&oauth, "GET");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->headers[0],
            (std::pair<std::string, std::string>{"Authorization", "Bearer tok"}));

  const TokenSource mac = [] { return TokenResult{{"tok", "MAC"}, {}}; };
  r = prepare(&(const Context&)Background().WithValue(ContextOAuth2, mac), "GET");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->headers[0].second, "MAC tok");
}

TEST_F(PrepareRequest, AFailingTokenSourceEndsTheCall) {
  const TokenSource failing = [] {
    return TokenResult{{}, Error(ErrorKind::InvalidRequest, "token expired")};
  };
  const Context ctx = Background().WithValue(ContextOAuth2, failing);
  PreparedRequest r = prepare(&ctx, "GET");
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "token expired");
  EXPECT_FALSE(r.request);
}

TEST_F(PrepareRequest, ValuesOfOtherTypesUnderTheKeysAreIgnored) {
  const Context ctx = Background()
                          .WithValue(ContextAccessToken, 42)
                          .WithValue(ContextBasicAuth, std::string("user:pass"))
                          .WithValue(ContextOAuth2, std::string("tok"));
  PreparedRequest r = prepare(&ctx, "GET");
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->headers, (header_list{{"Authorization", "eyJ.token.sig"}}));
}

TEST_F(PrepareRequest, ABodyGetsADetectedContentType) {
  const Body text = std::string("hello");
  PreparedRequest r = prepare(nullptr, "PUT", &text);
  ASSERT_FALSE(r.err);
  EXPECT_EQ(headers["Content-Type"], "text/plain; charset=utf-8");
  EXPECT_EQ(r.request->body, "hello");
  EXPECT_TRUE(r.request->has_body);
  EXPECT_EQ(r.request->headers[0],
            (std::pair<std::string, std::string>{"Content-Type", "text/plain; charset=utf-8"}));

  headers.clear();
  const Body record = recordBody(ModelsRepositoryModel{"", "u"});
  r = prepare(nullptr, "POST", &record);
  ASSERT_FALSE(r.err);
  EXPECT_EQ(headers["Content-Type"], "application/json; charset=utf-8");
  EXPECT_EQ(r.request->body, "{\"url\":\"u\"}\n");

  headers.clear();
  const Body empty = std::string();
  r = prepare(nullptr, "POST", &empty);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "Invalid body type text/plain; charset=utf-8\n");
}

TEST_F(PrepareRequest, ABodyAndAFormTogetherFailBeforeSending) {
  const Body text = std::string("hello");
  form_values form;
  form["field"] = {"v"};

  headers["Content-Type"] = "multipart/form-data";
  PreparedRequest r = prepare(nullptr, "POST", &text, {}, form);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "Cannot specify postBody and multipart form at the same time.");

  headers.clear();
  r = prepare(nullptr, "POST", &text, {}, {}, "dir/a.txt", "bytes");
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "Cannot specify postBody and multipart form at the same time.");

  headers["Content-Type"] = "application/x-www-form-urlencoded";
  r = prepare(nullptr, "POST", &text, {}, form);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(),
            "Cannot specify postBody and x-www-form-urlencoded form at the same time.");
}

TEST_F(PrepareRequest, UrlEncodedForm) {
  headers["Content-Type"] = "application/x-www-form-urlencoded";
  form_values form;
  form["b"] = {"x y"};
  form["a"] = {"1&2"};
  PreparedRequest r = prepare(nullptr, "POST", nullptr, {}, form);
  ASSERT_FALSE(r.err);
  EXPECT_EQ(r.request->body, "a=1%262&b=x+y");
}

TEST_F(PrepareRequest, MultipartFormWithFieldsAndFiles) {
  const std::filesystem::path attached =
      std::filesystem::path(::testing::TempDir()) / "catalog_attached.txt";
  std::ofstream(attached) << "file on disk";
  headers["Content-Type"] = "multipart/form-data";
  form_values form;
  form["name"] = {"first", "second"};
  form["@upload"] = {attached.string()};
  PreparedRequest r = prepare(nullptr, "POST", nullptr, {}, form, "some/dir/data.bin", "raw bytes");
  std::filesystem::remove(attached);
  ASSERT_FALSE(r.err) << r.err.Error();

  const std::string boundary = platform::http::multipart_boundary(headers["Content-Type"]);
  ASSERT_FALSE(boundary.empty());
  EXPECT_EQ(headers["Content-Type"], "multipart/form-data; boundary=" + boundary);
  const std::string& body = r.request->body;
  EXPECT_NE(body.find("name=\"name\"\r\n\r\nfirst\r\n"), std::string::npos);
  EXPECT_LT(body.find("first"), body.find("second"));
  EXPECT_NE(body.find("name=\"upload\"; filename=\"catalog_attached.txt\""), std::string::npos);
  EXPECT_NE(body.find("file on disk"), std::string::npos);
  EXPECT_NE(body.find("name=\"file\"; filename=\"data.bin\""), std::string::npos);
  EXPECT_NE(body.find("raw bytes"), std::string::npos);
  EXPECT_TRUE(body.ends_with("--" + boundary + "--\r\n"));
}

TEST_F(PrepareRequest, AMissingFileToAttachFails) {
  headers["Content-Type"] = "multipart/form-data";
  form_values form;
  form["@upload"] = {"/nonexistent/catalog/file"};
  PreparedRequest r = prepare(nullptr, "POST", nullptr, {}, form);
  ASSERT_TRUE(r.err);
  EXPECT_NE(r.err.Error().find("/nonexistent/catalog/file"), std::string::npos);
}

TEST(Headers, CanonicalKeys) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"authorization", "Authorization"},
               {"content-TYPE", "Content-Type"},
               {"x-a-b", "X-A-B"},
               {"WWW-authenticate", "Www-Authenticate"},
               {"a b", "a b"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(canonicalHeaderKey(c.in), c.out);
}

TEST(ContextKeys, NameThemselves) {
  EXPECT_EQ(ContextOAuth2.String(), "auth token");
  EXPECT_EQ(ContextBasicAuth.String(), "auth basic");
  EXPECT_EQ(ContextAccessToken.String(), "auth accesstoken");
}

}  // namespace
}  // namespace swagger
