// multipart/form-data: a writer for requests we send, a reader for requests we receive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

class multipart_writer {
 public:
  explicit multipart_writer(std::string& body);  // appends to body
  const std::string& boundary() const { return boundary_; }  // fresh, random
  void write_field(std::string_view name, std::string_view value);
  void write_file(std::string_view field_name, std::string_view file_name, std::string_view content);
  // Copies a file from disk into a part; false with an error text when it cannot be read.
  bool write_file_from(std::string_view field_name, const std::filesystem::path& path, std::string& error);
  void close();  // appends the closing boundary
 private:
  std::string& body_;
  std::string boundary_;
};

struct multipart_file {
  std::string field_name;
  std::string file_name;
  std::string content_type;
  std::filesystem::path stored_at;  // a temporary file the reader wrote; removed by its owner
  std::uintmax_t size = 0;
};

struct multipart_form {
  std::vector<std::pair<std::string, std::string>> fields;  // plain fields, in order
  std::vector<multipart_file> files;
};

// The boundary parameter of a multipart/form-data content type; empty when there is none.
std::string multipart_boundary(std::string_view content_type);

// Reads a multipart body from a file, streaming: file parts go to temporary files in
// spool_directory, never whole into memory; plain fields are kept (each at most
// field_limit bytes). nullopt with an error text on malformed input.
std::optional<multipart_form> read_multipart(const std::filesystem::path& body_file,
                                             std::string_view boundary,
                                             const std::filesystem::path& spool_directory,
                                             std::string& error,
                                             std::size_t field_limit = 10 * 1024 * 1024);

}  // namespace platform::http
