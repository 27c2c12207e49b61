/*
 * Loads catalogs from disk and checks what the store refuses, how it copies records, what a search
 * finds and which logos it serves. Each test goes through catalog_store::load, which yields a
 * false result and fills the error text when it refuses a file. The input is the fixture's
 * data.json as written, the same file overwritten by the test, or the data shipped with the demo.
 * Search results come back as one group per resource type, so the expected hits depend on the
 * order of all_types.
 */
#include "demo/catalog/catalog_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fixture.hpp"

namespace {

using catalog_demo::all_types;
using catalog_demo::catalog_store;
using catalog_demo::resource_type;

TEST(catalog_store_test, refuses_data_that_the_portal_would_misread) {
  struct row {
    std::string json;
    // Looked for anywhere in the message, so a row may leave out the text around it, as the logo
    // row does with whatever follows "in ".
    std::string error_end;
  };
  // The rows go from the file's outer shape down to single members and then to rules between
  // records. Nested errors carry a path: in gpu[1].memry the first gpu element is valid and the
  // second holds the unknown key. 3000000000 is a whole number but exceeds the 32-bit maximum of
  // 2147483647, while 12.5 is in range but not whole.
  for (const auto& r : std::vector<row>{
           {"[]", "data.json: expected a JSON object"},
           {"{", "data.json: incomplete JSON"},
           {R"({"disk": []})", "data.json: unknown resource type \"disk\""},
           {R"({"data": {}})", "data.json: \"data\" must be a list"},
           {R"({"data": [1]})", "data.json: data[0]: expected an object"},
           {R"({"data": [{"ID": "d", "shortDescription": "x"}]})",
            "data[0]: shortDescription: not a member of this record"},
           {R"({"data": [{"ID": "d", "protocol": "https"}]})",
            "data[0]: protocol: expected a list of strings"},
           {R"({"storage": [{"ID": "s", "bookingPrice": 3000000000}]})",
            "storage[0]: bookingPrice: expected a 32-bit integer"},
           {R"({"computing": [{"ID": "c", "price": 12.5}]})",
            "computing[0]: price: expected a 32-bit integer"},
           {R"({"computing": [{"ID": "c", "execution_requirements": {"cpus": "4"}}]})",
            "computing[0]: execution_requirements.cpus: expected a 32-bit integer"},
           {R"({"datacenter": [{"ID": "x", "gpu": [{"model": "A"}, {"memry": 1}]}]})",
            "datacenter[0]: gpu[1].memry: not a member of this record"},
           {R"({"datacenter": [{"ID": "x", "ram": {"ecc": 1}}]})",
            "datacenter[0]: ram.ecc: expected true or false"},
           {R"({"data": [{"name": "no id"}]})", "data[0]: ID: missing or empty"},
           {R"({"data": [{"ID": "d", "type": "storage"}]})", "data[0]: type: must be \"data\""},
           {R"({"data": [{"ID": "d", "logo": "none.svg"}]})",
            "data[0]: logo: no file none.svg in "},
           {R"({"data": [{"ID": "d"}, {"ID": "d"}]})", "data.json: data ID \"d\" appears twice"},
       }) {
    demo_test::data_dir dir;
    // Opening the stream truncates the fixture's data.json, and the temporary closes at the end of
    // the statement, so the text is on disk before load reads it.
    std::ofstream(dir.data_file()) << r.json;
    std::string error;
    EXPECT_FALSE(catalog_store::load(dir.data_file(), 1, error)) << r.json;
    EXPECT_NE(error.find(r.error_end), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(catalog_store::load("/nonexistent/data.json", 1, error));
  EXPECT_EQ(error, "cannot read /nonexistent/data.json");
}

TEST(catalog_store_test, replicate_appends_suffixed_copies) {
  demo_test::data_dir dir;
  std::string error;
  auto store = catalog_store::load(dir.data_file(), 3, error);
  ASSERT_TRUE(store) << error;
  // The fixture has two computing records, and a factor of 3 counts the originals: 2 * 3 = 6.
  EXPECT_EQ(store->size(resource_type::computing), 6u);
  // Copies are numbered up to the factor, so with 3 the last suffix is -3 and a/b-4 must not
  // exist. This has to be an ASSERT because the next check dereferences the pointer.
  ASSERT_NE(store->find(resource_type::data, "a/b-3"), nullptr);
  EXPECT_EQ(store->find(resource_type::data, "a/b-3")->at("name"), "Slash ID #3");
  EXPECT_EQ(store->find(resource_type::data, "a/b-4"), nullptr);
  auto hits = store->search("ocean");
  // Group 0 is computing and group 1 is data. One record in each matches "ocean", and its copies
  // match too, with the original first and the highest suffix last.
  EXPECT_EQ(hits[0].size(), 3u);
  EXPECT_EQ(hits[1].size(), 3u);
  EXPECT_EQ(hits[0][0]->at("ID"), "c-ocean");
  EXPECT_EQ(hits[0][2]->at("ID"), "c-ocean-3");
}

TEST(catalog_store_test, every_piece_of_the_word_must_occur_in_a_searched_field) {
  demo_test::data_dir dir;
  // The records spread their words over different members, so a row can show which of them are
  // searched: dtype, protocol, description, owner, license, DCacronym, acronym and the ID.
  std::ofstream(dir.data_file()) << R"({
    "data": [{"ID": "sea-1", "name": "Sea temperatures", "dtype": "NetCDF",
              "protocol": ["https", "S3"]},
             {"ID": "air", "name": "Air quality", "description": "Hourly sea breeze"},
             {"ID": "ocean", "name": "Océan Atlantique", "description": "Straße İstanbul"}],
    "computing": [{"ID": "c1", "name": "Aligner", "owner": "Uni North", "license": "MIT"}],
    "storage": [{"ID": "s1", "name": "Cold", "DCacronym": "HLRS"}],
    "datacenter": [{"ID": "dc1", "name": "Big iron", "acronym": "LRZ"}]
  })";
  std::string error;
  auto store = catalog_store::load(dir.data_file(), 1, error);
  ASSERT_TRUE(store) << error;
  struct row {
    std::string word;
    std::vector<std::string> ids;  // in the order of all_types
  };
  // A word is split at spaces and tabs, and its pieces may match in different fields: "mit north"
  // finds c1 by its license and its owner. "sea temp" drops air, which has "sea" in its
  // description but "temp" nowhere. Among the folding rows, e followed by the combining accent
  // U+0301 equals the single letter é, ß equals ss, and İ equals i.
  for (const auto& r : std::vector<row>{
           {"", {"c1", "sea-1", "air", "ocean", "dc1", "s1"}},
           {"   ", {"c1", "sea-1", "air", "ocean", "dc1", "s1"}},
           {"SEA", {"sea-1", "air"}},
           {"sea  temp", {"sea-1"}},
           {"sea	breeze", {"air"}},
           {"sea nothing", {}},
           {"netcdf s3", {"sea-1"}},
           {"mit north", {"c1"}},
           {"hlrs", {"s1"}},
           {"lrz", {"dc1"}},
           {"SEA-1", {"sea-1"}},
           // Case and accents fold the Unicode way, as the portal marks the words.
           {"océan", {"ocean"}},
           {"OCEAN", {"ocean"}},
           {"ocean", {"ocean"}},
           {"oce\u0301an ATLANTIQUE", {"ocean"}},
           {"strasse istanbul", {"ocean"}},
           {"STRASSE", {"ocean"}},
           // A piece does not match across two fields.
           {"temperaturesnetcdf", {}},
       }) {
    std::vector<std::string> ids;
    for (const auto& group : store->search(r.word))
      for (const auto* record : group) ids.emplace_back(record->at("ID").as_string());
    // Compares whole lists, so an extra hit, a missing one or a changed order within or between
    // the groups fails the row.
    EXPECT_EQ(ids, r.ids) << "\"" << r.word << "\"";
  }
}

// The data shipped with the demo: plenty of resources, each with a logo it serves.
TEST(catalog_store_test, shipped_data_loads_and_serves_every_logo) {
  std::string error;
  auto store = catalog_store::load(demo_test::shipped_data_file(), 1, error);
  ASSERT_TRUE(store) << error;
  // Nothing has to listen at this address: the test only compares the prefix of the logo URLs and
  // fetches the images from the store itself.
  store->set_public_url("http://127.0.0.1:1");
  auto everything = store->search("");
  std::size_t total = 0;
  for (auto type : all_types) {
    const auto& records = everything[catalog_demo::index_of(type)];
    EXPECT_GE(records.size(), 8u) << catalog_demo::type_word(type);
    total += records.size();
    for (const auto* record : records) {
      std::string logo(record->at("logo").as_string());
      const std::string prefix = "http://127.0.0.1:1/logos/";
      // Stops the test here because the substr below relies on the prefix and would throw on a
      // shorter string.
      ASSERT_TRUE(logo.starts_with(prefix)) << logo;
      const auto* image = store->find_logo(logo.substr(prefix.size()));
      ASSERT_NE(image, nullptr) << logo;
      EXPECT_EQ(image->content_type, "image/svg+xml");
      EXPECT_NE(image->bytes.find("<svg"), std::string::npos);
      EXPECT_FALSE(record->at("short_description").as_string().empty());
      EXPECT_FALSE(record->at("description").as_string().empty());
    }
  }
  // Stricter than the check per type, since 8 records in each of the four types would give only
  // 32.
  EXPECT_GE(total, 40u);
  // Bounds the hits from both sides: 26 is below the minimum total of 40, so the search must leave
  // records out as well as find enough. Changing the shipped data can move this count.
  std::size_t data_hits = 0;
  for (const auto& group : store->search("DATA")) data_hits += group.size();
  EXPECT_GE(data_hits, 18u);
  EXPECT_LE(data_hits, 26u);
}

}  // namespace
