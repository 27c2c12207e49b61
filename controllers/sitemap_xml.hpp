// The sitemap of the record pages (sitemaps.org): one file of at most a set number of
// addresses, or past that an index of several.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace controllers {

// The most addresses one sitemap file may list.
inline constexpr std::size_t kSitemapLimit = 50000;

// The file at /sitemap.xml (part empty) or /sitemaps/<part> ("1.xml", "2.xml", ...) for
// these page addresses: a urlset while they fit one file, else an index of the parts, each
// at base + "/sitemaps/<n>.xml". Nothing for a part that does not exist.
std::optional<std::string> SitemapFile(const std::vector<std::string>& pages, std::string_view part,
                                       std::string_view base, std::size_t limit = kSitemapLimit);

}  // namespace controllers
