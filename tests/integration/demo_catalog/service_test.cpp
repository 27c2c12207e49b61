#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <fstream>
#include <sstream>

#include "demo/catalog/catalog_service.hpp"
#include "fixture.hpp"

namespace {

namespace json = boost::json;
using catalog_demo::catalog_service;
using catalog_demo::catalog_store;
using catalog_demo::reply;
using catalog_demo::request_view;
using catalog_demo::workspace_store;

std::vector<std::string> ids_of(const json::value& list) {
  std::vector<std::string> out;
  for (const auto& record : list.as_array()) out.emplace_back(record.at("ID").as_string());
  return out;
}

class catalog_service_test : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto loaded = catalog_store::load(dir_.data_file(), 1, error);
    ASSERT_TRUE(loaded) << error;
    store_.emplace(std::move(*loaded));
    store_->set_public_url("http://demo.test:9");
  }

  reply call(std::string_view method, std::string_view target, const catalog_service& service) {
    return service.answer(request_view{method, target, std::nullopt, std::nullopt});
  }
  reply get(std::string_view target) { return call("GET", target, service()); }
  json::value get_json(std::string_view target, unsigned status = 200) {
    reply r = get(target);
    EXPECT_EQ(r.status, status) << target << ": " << r.body_text();
    EXPECT_EQ(r.content_type, "application/json; charset=utf-8");
    return json::parse(r.body_text());
  }
  const catalog_service& service() {
    if (!service_) service_.emplace(*store_, workspace_, std::nullopt);
    return *service_;
  }

  demo_test::data_dir dir_;
  std::optional<catalog_store> store_;
  workspace_store workspace_;
  std::optional<catalog_service> service_;
};

TEST_F(catalog_service_test, answers_records_by_id_with_absolute_logos) {
  struct row {
    std::string target;
    std::string id;
    std::string logo;
  };
  for (const auto& r : std::vector<row>{
           {"/v1/computing/c-ocean", "c-ocean", "http://demo.test:9/logos/c.svg"},
           {"/v1/computing/c-genome", "c-genome", "https://images.example/genome.png"},
           {"/v1/data/a%2Fb", "a/b", ""},
           {"/v1/data/d-ocean/", "d-ocean", "http://demo.test:9/logos/d.svg"},
           {"/v1/datacenter/dc-north", "dc-north", ""},
           {"/v1/storage/s-tape", "s-tape", ""},
       }) {
    json::value record = get_json(r.target);
    EXPECT_EQ(record.at("ID").as_string(), r.id) << r.target;
    EXPECT_EQ(record.as_object().contains("logo") ? std::string(record.at("logo").as_string()) : "",
              r.logo)
        << r.target;
  }
  json::value dc = get_json("/v1/datacenter/dc-north");
  EXPECT_EQ(dc.at("bookingPrice"), 3000000000);
  EXPECT_EQ(dc.at("type"), "datacenter");
  EXPECT_EQ(dc.at("gpu").at(0).at("model"), "H100");
}

TEST_F(catalog_service_test, unknown_ids_and_wrong_types_are_404_with_a_json_error) {
  for (std::string target : {"/v1/computing/nope", "/v1/computing/d-ocean", "/v1/data/a",
                             "/v1/storage/dc-north", "/v1/computing/multi"}) {
    json::value error = get_json(target, 404);
    EXPECT_EQ(error.at("code"), 404) << target;
    EXPECT_FALSE(error.at("message").as_string().empty());
  }
  EXPECT_EQ(get_json("/v1/computing/nope", 404).at("message"),
            "no computing resource with ID \"nope\"");
}

TEST_F(catalog_service_test, multi_answers_the_known_ids_in_the_order_asked) {
  struct row {
    std::string target;
    std::vector<std::string> ids;
  };
  for (const auto& r : std::vector<row>{
           {"/v1/computing/multi/%5Bc-genome%20nope%20c-ocean%5D", {"c-genome", "c-ocean"}},
           {"/v1/data/multi/%5Ba%2Fb%5D", {"a/b"}},
           {"/v1/data/multi/%5Bd-ocean%20%20a%2Fb%5D", {"d-ocean", "a/b"}},
           {"/v1/datacenter/multi/%5Bdc-north%5D", {"dc-north"}},
           {"/v1/storage/multi/%5Bs-tape%20c-ocean%5D", {"s-tape"}},
           {"/v1/storage/multi/%5B%5D", {}},
       }) {
    EXPECT_EQ(ids_of(get_json(r.target)), r.ids) << r.target;
  }
  // Datacenter and storage records come as they are, with all their members.
  EXPECT_EQ(get_json("/v1/datacenter/multi/%5Bdc-north%5D").at(0).at("bookingPrice"), 3000000000);
  EXPECT_EQ(get_json("/v1/storage/multi/%5Bs-tape%5D").at(0).at("DCacronym"), "NH");
}

TEST_F(catalog_service_test, search_groups_hits_by_type_ignoring_case) {
  struct row {
    std::string query;
    std::vector<std::string> computing, data, datacenter, storage;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> all_data{"d-ocean", "a/b"};
  for (const auto& r : std::vector<row>{
           {"?word=ocean", {"c-ocean"}, {"d-ocean"}, none, none},
           {"?word=OcEaN", {"c-ocean"}, {"d-ocean"}, none, none},
           {"?word=blue+lab", {"c-ocean"}, none, {"dc-north"}, none},  // owner
           {"?word=circulation", {"c-ocean"}, none, none, none},       // long description
           {"?word=aligns", {"c-genome"}, none, none, none},           // short description
           {"?word=data", none, all_data, {"dc-north"}, none},         // type words and text
           {"?word=storage", none, none, none, {"s-tape"}},            // type
           {"?word=", {"c-ocean", "c-genome"}, all_data, {"dc-north"}, {"s-tape"}},
           {"", {"c-ocean", "c-genome"}, all_data, {"dc-north"}, {"s-tape"}},
           {"?other=x&word=tape&word=ocean", none, none, none, {"s-tape"}},  // the first value
                                                                             // counts
           {"?word=no-such-thing", none, none, none, none},
       }) {
    json::value answer = get_json("/v1/search/byWord" + r.query);
    ASSERT_EQ(answer.as_object().size(), 4u) << r.query;
    EXPECT_EQ(ids_of(answer.at("computing")), r.computing) << r.query;
    EXPECT_EQ(ids_of(answer.at("data")), r.data) << r.query;
    EXPECT_EQ(ids_of(answer.at("datacenter")), r.datacenter) << r.query;
    EXPECT_EQ(ids_of(answer.at("storage")), r.storage) << r.query;
  }
  EXPECT_EQ(get_json("/v1/search/byWord?word=%zz", 400).at("message"),
            "invalid URL escape \"%zz\"");
}

std::string header_of(const reply& r, std::string_view name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return "";
}

TEST_F(catalog_service_test, search_answers_carry_a_validator_that_if_none_match_checks) {
  const reply first = get("/v1/search/byWord?word=ocean");
  const std::string etag = header_of(first, "ETag");
  ASSERT_EQ(first.status, 200u);
  ASSERT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;
  // The same word, the same bytes and validator; another word, another validator.
  EXPECT_EQ(get("/v1/search/byWord?word=ocean").body_text(), first.body_text());
  EXPECT_EQ(header_of(get("/v1/search/byWord?word=ocean"), "ETag"), etag);
  EXPECT_NE(header_of(get("/v1/search/byWord?word=tape"), "ETag"), etag);

  struct row {
    std::string if_none_match;
    unsigned status;
  };
  for (const auto& r : std::vector<row>{
           {etag, 304},
           {"W/" + etag, 304},  // If-None-Match compares weakly
           {"\"other\", " + etag, 304},
           {" \"other\" ,\t" + etag + " ", 304},
           {"*", 304},
           {"\"other\"", 200},
           {etag.substr(1, etag.size() - 2), 200},  // the tag without its quotes
           {"", 200},
       }) {
    const reply answer = service().answer(
        request_view{"GET", "/v1/search/byWord?word=ocean", std::nullopt, r.if_none_match});
    EXPECT_EQ(answer.status, r.status) << r.if_none_match;
    EXPECT_EQ(header_of(answer, "ETag"), etag) << r.if_none_match;
    EXPECT_EQ(answer.body_text(), r.status == 304 ? "" : first.body_text()) << r.if_none_match;
  }

  // A catalog without validators sends none and answers every request in full.
  const catalog_service plain(*store_, workspace_, std::nullopt, false);
  const reply full = plain.answer(
      request_view{"GET", "/v1/search/byWord?word=ocean", std::nullopt, etag});
  EXPECT_EQ(full.status, 200u);
  EXPECT_EQ(header_of(full, "ETag"), "");
  EXPECT_EQ(full.body_text(), first.body_text());
}

TEST_F(catalog_service_test, workspace_adds_existing_resources_once) {
  struct row {
    std::string query;
    unsigned status;
  };
  for (const auto& r : std::vector<row>{
           {"?id=s-tape&rtype=storage", 201},
           {"?id=s-tape&rtype=storage", 201},
           {"?id=a%2Fb&rtype=data", 201},
           {"?rtype=computing&id=c-ocean", 201},
           {"?id=nope&rtype=storage", 404},
           {"?id=c-ocean&rtype=data", 404},
           {"?id=s-tape&rtype=disk", 400},
           {"?id=s-tape&rtype=Storage", 400},
           {"?id=s-tape", 400},
           {"?rtype=storage", 400},
           {"?id=%4&rtype=storage", 400},
       }) {
    EXPECT_EQ(call("POST", "/v1/workspace/" + r.query, service()).status, r.status) << r.query;
  }
  json::value list = get_json("/v1/workspace/list");
  EXPECT_EQ(
      list,
      json::parse(R"({"computing":["c-ocean"],"data":["a/b"],"datacenter":[],"storage":["s-tape"],)"
                  R"("user_id":"demo"})"));
  EXPECT_EQ(call("POST", "/v1/workspace?id=dc-north&rtype=datacenter", service()).status, 201);
  EXPECT_EQ(get_json("/v1/workspace/list").at("datacenter"), json::parse(R"(["dc-north"])"));
}

TEST_F(catalog_service_test, wrong_methods_and_unknown_paths) {
  struct row {
    std::string method, target;
    unsigned status;
  };
  for (const auto& r : std::vector<row>{
           {"POST", "/v1/computing/c-ocean", 405},
           {"DELETE", "/v1/search/byWord?word=x", 405},
           {"GET", "/v1/workspace/?id=s-tape&rtype=storage", 405},
           {"POST", "/v1/workspace/list", 405},
           {"GET", "/v1/unknown", 404},
           {"GET", "/v2/computing/c-ocean", 404},
           {"GET", "/", 404},
           {"GET", "/v1/computing/c-ocean/extra", 404},
           {"GET", "/v1/computing/%zz", 400},
       }) {
    reply answer = call(r.method, r.target, service());
    EXPECT_EQ(answer.status, r.status) << r.method << " " << r.target;
    EXPECT_EQ(answer.content_type, "application/json; charset=utf-8");
  }
  reply answer = call("PUT", "/v1/workspace/list", service());
  ASSERT_EQ(answer.headers.size(), 1u);
  EXPECT_EQ(answer.headers[0], (std::pair<std::string, std::string>{"Allow", "GET"}));
}

TEST_F(catalog_service_test, logos_are_served_from_the_logo_folder_only) {
  std::ifstream in(dir_.path() / "logos" / "d.svg");
  std::stringstream expected;
  expected << in.rdbuf();
  reply logo = get("/logos/d.svg");
  EXPECT_EQ(logo.status, 200u);
  EXPECT_EQ(logo.content_type, "image/svg+xml");
  EXPECT_EQ(logo.body, expected.str());
  for (std::string target : {"/logos/none.svg", "/logos/..%2Fdata.json", "/logos/../data.json"}) {
    EXPECT_EQ(get(target).status, 404u) << target;
  }
}

TEST_F(catalog_service_test, a_token_guards_every_catalog_path_but_not_the_logos) {
  catalog_service guarded(*store_, workspace_, "eyJ.token");
  struct row {
    std::string target;
    std::optional<std::string_view> authorization;
    unsigned status;
  };
  for (const auto& r : std::vector<row>{
           {"/v1/search/byWord?word=x", std::nullopt, 401},
           {"/v1/search/byWord?word=x", "", 401},
           {"/v1/search/byWord?word=x", "Bearer eyJ.token", 401},
           {"/v1/search/byWord?word=x", "eyJ.token ", 401},
           {"/v1/search/byWord?word=x", "eyJ.token", 200},
           {"/v1/workspace/list", "wrong", 401},
           {"/v1/computing/nope", "eyJ.token", 404},
           {"/logos/c.svg", std::nullopt, 200},
       }) {
    EXPECT_EQ(guarded.answer(request_view{"GET", r.target, r.authorization, std::nullopt}).status, r.status)
        << r.target << " " << r.authorization.value_or("(none)");
  }
  reply refused = guarded.answer(request_view{"GET", "/v1/workspace/list", std::nullopt, std::nullopt});
  EXPECT_EQ(refused.body.find("eyJ.token"), std::string::npos);  // the answer never shows the token
}

}  // namespace
