// The template functions through which pages show catalog records of any of the four types.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/tmpl/engine.hpp"

namespace pages {

// Enters getID, getName, getShortDescription, getLogo, getType, getRtype,
// searchResourceToList and pathescape (one path segment of a link), the English functions of
// translation_functions.hpp (T, N, resourceKinds and the formatting ones) and the structured
// data of structured_data.hpp, into the function table; call before any template is parsed.
void RegisterFunctions(platform::tmpl::function_table& functions);

// Enters asset: {{asset "/static/css/site.css"}} gives that file's URL path with its content
// stamp ("/static/css/site.3f2a9c1e.css"), which browsers may cache for good, from stamp.
using AssetStamper = std::function<std::string(std::string_view url_path)>;
void RegisterAssetFunction(platform::tmpl::function_table& functions, AssetStamper stamp);

}  // namespace pages
