// The demo's resources: loaded once from the data file, read-only while serving.
#pragma once

#include <array>
#include <boost/json/object.hpp>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demo/catalog/resource_type.hpp"

namespace catalog_demo {

struct logo_file {
  std::string content_type;
  std::string bytes;
};

class catalog_store {
 public:
  // Reads {"computing": [...], "data": [...], "datacenter": [...], "storage": [...]} and the
  // image files of the "logos" folder beside it. A record's "logo" names one of those files
  // (or is an absolute http(s) URL). replicate > 1 appends copies with IDs suffixed "-2",
  // "-3", ... for load tests. nullopt with an error text on any fault in the data.
  static std::optional<catalog_store> load(const std::filesystem::path& data_file,
                                           unsigned replicate, std::string& error);

  // Turns logo file names into absolute URLs under base ("http://host:port"), served at
  // base + "/logos/<file>". Called once, before serving.
  void set_public_url(std::string_view base);

  const boost::json::object* find(resource_type type, std::string_view id) const;
  // The same record as JSON text, serialized once before serving; null when unknown.
  const std::string* find_json(resource_type type, std::string_view id) const;
  const logo_file* find_logo(std::string_view file_name) const;

  // The records in which every piece of the word (split on white space) occurs, ignoring
  // ASCII case, in one of ID, name, descriptions, type, owner, licence, data type, protocol or
  // acronym; per type in data file order. An empty word matches everything.
  std::array<std::vector<const boost::json::object*>, 4> search(std::string_view word) const;
  // The search answer {"computing": [...], "data": [...], "datacenter": [...], "storage": [...]}
  // as JSON text, built from the serialized records.
  std::string search_json(std::string_view word) const;

  std::size_t size(resource_type type) const { return groups_[index_of(type)].records.size(); }

 private:
  struct group {
    std::vector<boost::json::object> records;
    std::vector<std::string> search_text;  // lower-cased searched fields, one per record
    std::vector<std::string> json_text;    // each record serialized
    std::unordered_map<std::string, std::size_t> by_id;
  };
  // Per type, the indices of the records that match.
  std::array<std::vector<std::size_t>, 4> matches(std::string_view word) const;
  void serialize_records();

  std::array<group, 4> groups_;
  std::map<std::string, logo_file, std::less<>> logos_;
};

}  // namespace catalog_demo
