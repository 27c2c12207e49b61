// One record of each kind with every field set, as the catalog sends it: the JSON API must
// give each back whole, and its description must name every field.
#pragma once

#include <boost/json.hpp>
#include <string>
#include <vector>

namespace browse_test {

// A kind's name beside a sample record; the name doubles as the path segment, so it must be
// spelled as in the URLs.
struct FullRecord {
  std::string word;  // the kind
  boost::json::object record;
};

// Builds new records on each call, so a caller may change its copy. No value is zero, false or an
// empty string or list, because the API leaves out empty fields and such a record would not come
// back equal. A field added to a kind needs a filled value here as well.
inline std::vector<FullRecord> FullRecords() {
  using boost::json::array;
  using boost::json::object;
  // The nested objects are filled too, since the comparison goes all the way down.
  object computing{
      {"ID", "c1"},
      {"name", "Forecaster"},
      {"short_description", "Forecasts"},
      {"description", "Ocean forecasts."},
      {"logo", "c1.svg"},
      {"type", "computing"},
      {"owner", "Marine lab"},
      {"license", "MIT"},
      {"price", 120},
      {"Dinputs", array{"data-a"}},
      {"Doutputs", array{"netcdf"}},
      {"repository", object{{"url", "https://git.example/f"}, {"credentials", "token"}}},
      {"execution_requirements", object{{"cpus", 32},
                                        {"ram", 64},
                                        {"gpus", 2},
                                        {"disk_io", "high"},
                                        {"parallel", true},
                                        {"scaling_model", 2}}},
  };
  object data{
      {"ID", "d1"},
      {"name", "Sea"},
      {"short_description", "Sea in short"},
      {"description", "A sea."},
      {"logo", "d1.svg"},
      {"type", "data"},
      {"dtype", "netcdf"},
      {"location", "https://data.example/sea"},
      {"protocol", array{"https", "s3"}},
      {"example", "sea[0] = 1"},
  };
  // The booking price is above 2147483647, the largest signed 32-bit number, so a narrower type on
  // the way would change it. The gpu field is a list of objects, while cpu and ram are single
  // ones.
  object datacenter{
      {"ID", "dc1"},
      {"name", "North"},
      {"short_description", "North in short"},
      {"description", "A hall."},
      {"logo", "dc1.svg"},
      {"type", "datacenter"},
      {"acronym", "NCH"},
      {"owner", "North university"},
      {"bookingPrice", 3200000000LL},
      {"hosts", array{"login.north.example"}},
      {"cpu", object{{"architecture", "x86_64"},
                     {"cores", 128},
                     {"minimum_memory", 4},
                     {"platform", "EPYC"},
                     {"shared", true}}},
      {"gpu",
       array{object{
           {"model", "H100"}, {"memory", 80}, {"cuda_cores", 16896}, {"tensor_cores", 528}}}},
      {"ram", object{{"size", 1536}, {"ecc", true}}},
  };
  // The redundancy "none" is ordinary text and not an empty value, so it must come back.
  object storage{
      {"ID", "s1"},
      {"name", "Scratch"},
      {"short_description", "Scratch in short"},
      {"description", "Fast."},
      {"logo", "s1.svg"},
      {"type", "storage"},
      {"DCacronym", "NCH"},
      {"bookingPrice", 900},
      {"encryption", true},
      {"redundancy", "none"},
      {"size", 500},
      {"throughput", "200 GB/s"},
  };
  // Callers go through the list or search it by word, so the order carries no meaning.
  return {
      {"data", data}, {"computing", computing}, {"datacenter", datacenter}, {"storage", storage}};
}

}  // namespace browse_test
