/*
 * Builds a search answer in memory as one JSON object of four lists and returns its text. The
 * record's index alone decides its list, ID, name and the fields special to its kind, so the same
 * count gives the same content on each run.
 */
#include "bench/search_fixture.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace bench {

std::string search_answer_json(std::size_t records) {
  boost::json::object answer;
  const char* lists[] = {"computing", "data", "datacenter", "storage"};
  // All four lists exist before any record is added: as_array() below needs an array, and a count
  // under four still yields every key.
  for (const char* l : lists) answer[l] = boost::json::array();
  for (std::size_t i = 0; i < records; ++i) {
    const char* type = lists[i % 4];
    boost::json::object r;
    // Appended, not concatenated: g++ 12 at -O3 warns falsely on "literal" + std::string.
    std::string id = "6", name = "Resource number ";
    // The sum has nine digits for any index below 900,000,000, so IDs are unique and equally long:
    // record 7 gets "6100000007".
    id += std::to_string(100000000 + i);
    name += std::to_string(i);
    r["ID"] = id;
    r["name"] = name;
    r["short_description"] = "A short description of the resource, about one line long.";
    r["description"] = "A longer description that explains what the resource holds, who runs it, "
                       "and how researchers use it in their workflows.";
    std::string logo = "http://127.0.0.1:49618/logos/";
    logo += type;
    logo += ".svg";
    r["logo"] = logo;
    r["type"] = type;
    r["owner"] = "Example Institute";
    if (i % 4 == 0) {
      r["price"] = 12;
      r["execution_requirements"] = {{"cpus", 8}, {"ram", 32}, {"gpus", 1}, {"parallel", true}};
      r["Dinputs"] = {"in.csv"};
    } else if (i % 4 == 2) {
      // Too large for a signed 32-bit integer, whose maximum is 2147483647.
      r["bookingPrice"] = 3000000000LL;
      r["cpu"] = {{"architecture", "x86_64"}, {"cores", 64}};
      // The array is spelled out because a bare list of key and value pairs would become an
      // object.
      r["gpu"] = boost::json::array{{{"model", "A100"}, {"memory", 80}}};
    } else if (i % 4 == 3) {
      r["size"] = 1024;
      r["encryption"] = true;
    } else {
      r["protocol"] = {"https", "s3"};
    }
    answer[type].as_array().push_back(std::move(r));
  }
  return boost::json::serialize(answer);
}

}  // namespace bench
