// The sitemap of the record pages (sitemaps.org): one file of at most a set number of
// addresses, or past that an index of several.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace controllers {

// The most addresses one sitemap file may list.
inline constexpr std::size_t kSitemapLimit = 50000;

// The file at /sitemap.xml (part empty) or /sitemaps/<part> ("1.xml", "2.xml", ...) for
// these page addresses: a urlset while they fit one file, else an index of the parts, each
// at base + "/sitemaps/<n>.xml". Nothing for a part that does not exist. With languages, each
// page of a urlset names its address in each of them (?lang=) and for any reader (x-default),
// as xhtml:link alternates.
std::optional<std::string> SitemapFile(const std::vector<std::string>& pages, std::string_view part,
                                       std::string_view base, std::size_t limit = kSitemapLimit,
                                       std::span<const std::string> languages = {});

}  // namespace controllers
