/*
 * Builds the index of a directory in two passes: the first collects the names, the second writes
 * each as a link. Reading ends before page is touched, so after a failed read page is as the
 * caller passed it.
 */
#include "platform/web/listing.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/http/codec.hpp"
#include "platform/web/html.hpp"

namespace platform::web {

bool directory_listing(const std::filesystem::path& dir, std::string_view url_path,
                       std::string& page, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.front() == '.') continue;  // never served, so never listed
    // A separate error code: an entry whose type cannot be read is listed as a plain file instead
    // of ending the loop.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) name += '/';
    names.push_back(std::move(name));
  }
  // A failed increment also ends the loop, so only this test tells a broken read from a finished
  // one.
  if (ec) {
    error = ec.message();
    return false;
  }
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());

  std::string title = "Index of " + html_escape(url_path);
  page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n</head>\n<body>\n<h1>" + title + "</h1>\n<ul>\n";
  for (const auto& name : names) {
    bool is_dir = name.back() == '/';
    // The "/" marks a directory and is not part of its name, so it stays out of the escaping and
    // is put back after it.
    std::string_view bare(name.data(), name.size() - (is_dir ? 1 : 0));
    // "./" keeps a name such as "a:b" from reading as a scheme.
    page += "<li><a href=\"./" + http::path_segment_escape(bare) + (is_dir ? "/" : "") + "\">" +
            html_escape(name) + "</a></li>\n";
  }
  page += "</ul>\n</body>\n</html>\n";
  return true;
}

}  // namespace platform::web
