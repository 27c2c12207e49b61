// A small data set of the demo catalog in a temporary folder, and a blocking HTTP call.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace demo_test {

// A fresh folder holding data.json and logos/ with a few resources of every type:
//   computing c-ocean ("Ocean Model", owner "Blue Lab"), c-genome ("Genome Aligner")
//   data d-ocean ("Ocean Buoys", short "Sea DATA"), a/b ("Slash ID")
//   datacenter dc-north ("North Hall"), storage s-tape ("Tape Archive")
class data_dir {
 public:
  data_dir();
  ~data_dir();
  data_dir(const data_dir&) = delete;
  data_dir& operator=(const data_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path data_file() const { return path_ / "data.json"; }

 private:
  std::filesystem::path path_;
};

// demo/catalog/data.json of the source tree (ZUSCOUT_SOURCE_DIR, set by CTest).
std::filesystem::path shipped_data_file();

struct http_reply {
  unsigned status = 0;
  std::string content_type;
  std::string etag;
  std::string body;
  std::string error;  // non-empty when the exchange failed
};

using header_list = std::vector<std::pair<std::string, std::string>>;

// One request on a fresh connection to 127.0.0.1:port; gives up after the timeout.
http_reply http_call(unsigned short port, const std::string& method, const std::string& target,
                     const header_list& headers = {},
                     std::chrono::seconds timeout = std::chrono::seconds(10));

}  // namespace demo_test
