// A temporary file holding one request body; removed when the exchange is over.
#pragma once

#include <filesystem>
#include <string>

namespace platform::http::detail {

class spool_file {
 public:
  spool_file() = default;
  ~spool_file();
  spool_file(const spool_file&) = delete;
  spool_file& operator=(const spool_file&) = delete;

  // Creates a new file only the owner may read, in directory; returns its open descriptor
  // (the caller owns it), or -1 with an error text.
  int create(const std::filesystem::path& directory, std::string& error);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::http::detail
