// A small search answer whose facet counts are known, and the hits read off a result page:
// shared by the tests of the result page and of the search API.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/integration/browse/fixture.hpp"

namespace browse_test {

inline boost::json::object WithFields(
    boost::json::object record,
    std::initializer_list<std::pair<std::string_view, boost::json::value>> fields) {
  for (const auto& [key, v] : fields) record[key] = v;
  return record;
}

// data 3 (csv 2), computing 3 (owner UniA 2, UniB 1; licence GPL 2, MIT 1), storage 1.
inline std::string KnownFacetsAnswer() {
  using boost::json::array;
  boost::json::object result{
      {"data", array{WithFields(Resource("d1", "Ocean temperatures"), {{"dtype", "csv"}}),
                     WithFields(Resource("d2", "Air quality"), {{"dtype", "csv"}}),
                     WithFields(Resource("d3", "Soil samples"), {{"dtype", "netcdf"}})}},
      {"computing", array{WithFields(Resource("c1", "Aligner"),
                                     {{"owner", "UniA"}, {"license", "MIT"}, {"price", 30}}),
                          WithFields(Resource("c2", "Blaster"),
                                     {{"owner", "UniB"}, {"license", "GPL"}, {"price", 10}}),
                          WithFields(Resource("c3", "Cruncher"),
                                     {{"owner", "UniA"}, {"license", "GPL"}, {"price", 20}})}},
      {"storage", array{WithFields(Resource("s1", "Cold store"), {{"bookingPrice", 5}})}},
  };
  return Json(result);
}

// The hits' details links in page order.
inline std::vector<std::string> HitLinks(const std::string& body) {
  std::vector<std::string> out;
  const std::string mark = "<a class=\"result-link\" href=\"";
  for (auto at = body.find(mark); at != std::string::npos; at = body.find(mark, at + 1)) {
    const auto start = at + mark.size();
    out.push_back(body.substr(start, body.find('"', start) - start));
  }
  return out;
}

}  // namespace browse_test
