// A small data set of the demo catalog in a temporary folder.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace demo_test
