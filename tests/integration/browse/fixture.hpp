// One scripted catalog and one portal for the whole test program, and a fixture that gives
// every test a fresh script, an empty call record and an empty log.
#pragma once

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tests/integration/browse/catalog_stub.hpp"
#include "tests/integration/browse/portal.hpp"

namespace browse_test {

CatalogStub& Catalog();
Portal& App();

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Portal::UseCatalogPort(Catalog().port());
    Catalog().script({});
    App().TakeLog();
  }
  // Every call answered with the same reply.
  static void AnswerAll(CatalogReply reply) {
    Catalog().script([reply](const CatalogCall&) { return reply; });
  }
  static std::vector<std::string> CallTargets() {
    std::vector<std::string> out;
    for (const auto& c : Catalog().calls()) out.push_back(c.method + " " + c.target);
    return out;
  }
};

inline std::string Json(const boost::json::value& v) { return boost::json::serialize(v); }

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
