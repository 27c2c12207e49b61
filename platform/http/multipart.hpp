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
  explicit multipart_writer(std::string& body);              // appends to body
  const std::string& boundary() const { return boundary_; }  // fresh, random
  void write_field(std::string_view name, std::string_view value);
  // A part with Content-Type application/octet-stream.
  void write_file(std::string_view field_name, std::string_view file_name,
                  std::string_view content);
  // Copies a file from disk into a part named after the path's last element; false with an
  // error text when it cannot be read.
  bool write_file_from(std::string_view field_name, const std::filesystem::path& path,
                       std::string& error);
  void close();  // appends the closing boundary
 private:
  void begin_part(std::string_view disposition, std::string_view content_type);
  std::string& body_;
  std::string boundary_;
  bool first_ = true;
};

struct multipart_file {
  std::string field_name;
  std::string file_name;            // the last path element of the filename the client sent
  std::string content_type;         // application/octet-stream when the part names none
  std::filesystem::path stored_at;  // a temporary file the reader wrote; removed by its owner
  std::uintmax_t size = 0;
};

struct multipart_form {
  std::vector<std::pair<std::string, std::string>> fields;  // plain fields, in order
  std::vector<multipart_file> files;
};

// The boundary parameter of a multipart/form-data content type; empty when there is none
// or the type is another one.
std::string multipart_boundary(std::string_view content_type);

// Bounds of the reader, so a hostile body costs little.
inline constexpr std::size_t multipart_max_parts = 1000;
inline constexpr std::size_t multipart_max_part_headers = 32;         // header lines per part
inline constexpr std::size_t multipart_max_header_bytes = 16 * 1024;  // per part

// Reads a multipart body from a file, streaming: file parts (those with a non-empty
// filename) go to temporary files in spool_directory, never whole into memory; plain
// fields are kept, all of them together at most field_limit bytes. Parts without a name
// are skipped. nullopt with an error text on malformed input or a broken bound; the
// temporary files written so far are then removed.
std::optional<multipart_form> read_multipart(const std::filesystem::path& body_file,
                                             std::string_view boundary,
                                             const std::filesystem::path& spool_directory,
                                             std::string& error,
                                             std::size_t field_limit = 10 * 1024 * 1024);

}  // namespace platform::http
