// The web server's INI settings file (conf/app.conf).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform::conf {

// Keys are "name" for top-level entries and "section.name" inside a section.
using ini_values = std::map<std::string, std::string, std::less<>>;

// Reads the file; nullopt with an error text when it exists but cannot be parsed.
std::optional<ini_values> read_ini_file(const std::filesystem::path& path, std::string& error);

}  // namespace platform::conf
