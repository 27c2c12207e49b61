// The pages of the last sitemap built, shared by every request until it is too old.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/memo/replaceable.hpp"

namespace controllers {

// How long a sitemap is served before the catalog is asked again.
inline constexpr std::chrono::minutes kSitemapLifetime{5};

struct SitemapPages {
  std::vector<std::string> pages;
  std::chrono::steady_clock::time_point made;
};

using LastSitemapPages = platform::memo::replaceable<SitemapPages>;

}  // namespace controllers
