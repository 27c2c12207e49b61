// The documents written from the two setting tables, so they cannot drift from what the portal
// reads: conf/app.conf.example and the tables of docs/configuration.md. build/settings-docs
// rewrites both; a test compares them with what these give.
#pragma once

#include <string>
#include <string_view>

namespace portal {

// conf/app.conf.example: every key of conf/app.conf, commented, at its default.
std::string AppConfExample();

// docs/configuration.md with the lines between each table's marker lines written anew.
std::string WithSettingsTables(std::string_view document);

// The marker lines around the tables in docs/configuration.md.
inline constexpr std::string_view kAppConfTableBegin =
    "<!-- table of conf/app.conf: written by build/settings-docs -->";
inline constexpr std::string_view kLayeredTableBegin =
    "<!-- table of the layered sources: written by build/settings-docs -->";
inline constexpr std::string_view kTableEnd = "<!-- end of table -->";

}  // namespace portal
