// The demo catalog's answers: the catalog's /v1 REST paths and the logo images.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo/catalog/catalog_store.hpp"
#include "demo/catalog/search_answers.hpp"
#include "demo/catalog/workspace_store.hpp"

namespace catalog_demo {

struct request_view {
  std::string_view method;  // "GET"
  std::string_view target;  // "/v1/search/byWord?word=data", still percent-encoded
  std::optional<std::string_view> authorization;
  std::optional<std::string_view> if_none_match;
};

struct reply {
  unsigned status = 200;
  std::string content_type;
  std::string body;
  // When set, the body is this text, kept by the demo and sent without a copy; `body` is then
  // empty.
  std::shared_ptr<const std::string> shared_body;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Type

  std::string_view body_text() const { return shared_body ? std::string_view(*shared_body) : body; }
};

class catalog_service {
 public:
  // With a token, every /v1 request must carry exactly that text as its authorization
  // header. The logos stay public: browsers fetch them without the token. Without validators,
  // search answers carry no ETag and If-None-Match is not looked at, as with a catalog that
  // has none.
  catalog_service(const catalog_store& store, workspace_store& workspace,
                  std::optional<std::string> token, bool validators = true);

  reply answer(const request_view& request) const;

 private:
  reply answer_v1(const request_view& request, const std::vector<std::string>& segments,
                  std::string_view query) const;
  reply by_id(resource_type type, const std::string& id) const;
  reply multi(resource_type type, std::string_view ids) const;
  reply search(std::string_view query, std::optional<std::string_view> if_none_match) const;
  reply add_to_workspace(std::string_view query) const;
  reply logo(const std::string& file) const;

  const catalog_store& store_;
  workspace_store& workspace_;
  std::optional<std::string> token_;
  const bool validators_;
  mutable search_answers searches_;
};

}  // namespace catalog_demo
