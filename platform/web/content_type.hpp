// Media types of static files, by extension.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform::web {

// "text/css; charset=utf-8" for "a.css"; "application/octet-stream" for unknown extensions.
std::string_view content_type_for(const std::filesystem::path& file);

}  // namespace platform::web
