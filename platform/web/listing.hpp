// HTML listings of static directories.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::web {

// The page listing dir, shown at url_path (which ends in "/"). Names are HTML-escaped and
// their links percent-encoded; directories end in "/". False with an error text when the
// directory cannot be read.
bool directory_listing(const std::filesystem::path& dir, std::string_view url_path,
                       std::string& page, std::string& error);

}  // namespace platform::web
