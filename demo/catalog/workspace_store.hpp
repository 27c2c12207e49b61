// The one demo workspace: resource IDs per type, optionally kept in a JSON file.
#pragma once

#include <array>
#include <boost/json/object.hpp>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "demo/catalog/resource_type.hpp"

namespace catalog_demo {

class workspace_store {
 public:
  // Without a file the workspace lives in memory only.
  explicit workspace_store(std::optional<std::filesystem::path> file = std::nullopt);

  // Reads the file when it exists (a missing file is an empty workspace); false with an
  // error text when it cannot be read or is not a workspace.
  bool load(std::string& error);

  // Adds an ID (once); with a file, the file is rewritten first (a temporary file renamed
  // over it, so it always holds a whole workspace) and nothing changes when that fails.
  bool add(resource_type type, const std::string& id, std::string& error);

  // {"computing": [...], "data": [...], "datacenter": [...], "storage": [...], "user_id": "demo"}
  boost::json::object to_json() const;

 private:
  using id_lists = std::array<std::vector<std::string>, 4>;
  static boost::json::object encode(const id_lists& ids);
  bool save(const id_lists& ids, std::string& error) const;

  std::optional<std::filesystem::path> file_;
  mutable std::mutex mutex_;
  id_lists ids_;
};

}  // namespace catalog_demo
