// The documents of a setting table: a commented example settings file and a Markdown table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/conf/setting_table.hpp"

namespace platform::conf {

// Each row as a comment with its documentation and a commented "name = default" line.
std::string ini_example(const std::vector<setting_text>& rows);

// | setting | type | range | default | meaning |, one line per row.
std::string markdown_table(const std::vector<setting_text>& rows);

// The text with the lines between the line `begin` and the next line `end` replaced by body;
// unchanged when either line is missing.
std::string replace_between(std::string_view text, std::string_view begin, std::string_view end,
                            std::string_view body);

}  // namespace platform::conf
