// One scripted catalog and one portal pointed at it for the whole test program, a fixture that
// gives every test a fresh script, an empty call record and an empty log, and the records the
// tests build their answers from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/in_process_portal.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace browse_test {

using test_support::catalog_call;
using test_support::catalog_reply;

test_support::scripted_catalog& Catalog();
test_support::in_process_portal& App();
// The portal's store of users' own work (SQLite in a directory of the program's own).
store::work_store& Store();

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Catalog().script({});
    App().take_texts();
  }
  static std::vector<std::string> CallTargets() {
    std::vector<std::string> out;
    for (const auto& c : Catalog().calls()) out.push_back(c.method + " " + c.target);
    return out;
  }
  // The same with the calls after the first sorted: those the portal makes all at once (the
  // workspace's groups) arrive in any order.
  static std::vector<std::string> CallTargetsThenAtOnce() {
    std::vector<std::string> out = CallTargets();
    if (!out.empty()) std::sort(out.begin() + 1, out.end());
    return out;
  }
};

inline std::string Json(const boost::json::value& v) { return boost::json::serialize(v); }

// From now on the catalog hangs up on every call without a word, as one that went down does.
inline void CatalogDown() { Catalog().answer(test_support::raw_reply("")); }

// From now on the catalog answers each target with its reply, anything else with a 404.
inline void AnswerByTarget(std::vector<std::pair<std::string, catalog_reply>> replies) {
  Catalog().script([replies = std::move(replies)](const catalog_call& call) -> catalog_reply {
    for (const auto& [target, reply] : replies)
      if (call.target == target) return reply;
    return {404, R"({"error":"not found"})"};
  });
}

// A resource record as the catalog sends it.
inline boost::json::object Resource(std::string_view id, std::string_view name,
                                    std::string_view logo = "") {
  boost::json::object o{
      {"ID", id}, {"name", name}, {"short_description", std::string(name) + " in short"}};
  if (!logo.empty()) o["logo"] = logo;
  return o;
}

// A page in the site frame with this failure title: the header, the heading, the footer.
inline bool IsFailurePage(const std::string& body, std::string_view title) {
  return body.find("<header class=\"site-header\">") != std::string::npos &&
         body.find("<h1 class=\"h3\">" + std::string(title) + "</h1>") != std::string::npos &&
         body.find("<footer class=\"site-footer") != std::string::npos;
}

// Where text first appears in body; npos when it does not.
inline std::size_t At(const std::string& body, std::string_view text) { return body.find(text); }

}  // namespace browse_test
