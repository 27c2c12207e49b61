/*
 * Builds the temporary catalog folder that the tests load from, and locates the data file shipped
 * with the demo. The constructor writes the JSON and the logo files its records name, and the
 * destructor deletes the whole folder, so paths taken from a data_dir are good only while it
 * lives.
 */
#include "fixture.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace demo_test {
namespace {

// dc-north's bookingPrice is above the 32-bit maximum on purpose of range: a datacenter loads with
// 3000000000, while the store test expects the same number to be refused for storage.
constexpr const char* fixture_json = R"({
  "computing": [
    {"ID": "c-ocean", "name": "Ocean Model", "short_description": "Forecasts currents",
     "description": "A circulation model", "owner": "Blue Lab", "logo": "c.svg",
     "execution_requirements": {"cpus": 4, "ram": 16, "gpus": 1}, "price": 12,
     "repository": {"url": "https://git.example/ocean"}},
    {"ID": "c-genome", "name": "Genome Aligner", "short_description": "Aligns reads",
     "owner": "Helix", "logo": "https://images.example/genome.png"}
  ],
  "data": [
    {"ID": "d-ocean", "name": "Ocean Buoys", "short_description": "Sea DATA from buoys",
     "protocol": ["https"], "logo": "d.svg"},
    {"ID": "a/b", "name": "Slash ID", "description": "An identifier with a slash"}
  ],
  "datacenter": [
    {"ID": "dc-north", "name": "North Hall", "owner": "Blue Lab", "bookingPrice": 3000000000,
     "cpu": {"cores": 64}, "gpu": [{"model": "H100", "memory": 80}], "ram": {"size": 512, "ecc": true}}
  ],
  "storage": [
    {"ID": "s-tape", "name": "Tape Archive", "DCacronym": "NH", "bookingPrice": 10,
     "encryption": true, "size": 100, "redundancy": "2 copies", "throughput": "1 GB/s"}
  ]
})";

}  // namespace

data_dir::data_dir() {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at once, and the counter separates folders
  // within one program. A folder left by an earlier process with the same id is removed first.
  path_ = std::filesystem::temp_directory_path() /
          ("demo-catalog-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_ / "logos");
  std::ofstream(path_ / "data.json") << fixture_json;
  // c.svg and d.svg must match the logo members above, since loading refuses a record whose logo
  // file is absent.
  std::ofstream(path_ / "logos" / "c.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  std::ofstream(path_ / "logos" / "d.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";
}

std::filesystem::path shipped_data_file() {
  const char* dir = std::getenv("ZUSCOUT_SOURCE_DIR");
  // Without the variable the path is relative, so the test must then run from the top of the
  // source tree.
  return (dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path(".")) / "demo" /
         "catalog" / "data.json";
}

data_dir::~data_dir() {
  std::error_code ignored;
  // The overload taking an error code reports failure without throwing a filesystem error, which
  // would end the program if it left a destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace demo_test
