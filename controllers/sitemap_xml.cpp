/*
 * Writes the sitemap XML from a list of page addresses. SitemapFile works out how many files the
 * list needs and picks the one asked for: the single urlset, the index, or the slice of pages that
 * belongs to a numbered part. Listing writes all three forms, differing only in element names,
 * range and language alternates.
 */
#include "controllers/sitemap_xml.hpp"

#include <algorithm>
#include <charconv>

#include "platform/web/html.hpp"

namespace controllers {

namespace {

constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
constexpr std::string_view kXhtml = "http://www.w3.org/1999/xhtml";

void AppendAlternate(std::string& out, std::string_view language, const std::string& href) {
  out.append("<xhtml:link rel=\"alternate\" hreflang=\"").append(language).append("\" href=\"");
  // Escaping turns the "&" before "lang=" into a reference; left bare, it would make the XML
  // ill-formed.
  out.append(platform::web::html_escape(href)).append("\"/>");
}

// The page's address in each language, then for a reader whose language is still to choose.
void AppendAlternates(std::string& out, const std::string& page,
                      std::span<const std::string> languages) {
  if (languages.empty()) return;
  // An address that already has a query is extended with "&", so "/a?b=1" becomes "/a?b=1&lang=en"
  // and "/a" becomes "/a?lang=en".
  const char* joiner = page.find('?') == std::string::npos ? "?lang=" : "&lang=";
  for (const std::string& language : languages)
    AppendAlternate(out, language, page + joiner + language);
  AppendAlternate(out, "x-default", page);
}

std::string Listing(std::string_view root, std::string_view entry,
                    const std::vector<std::string>& locations, std::size_t from, std::size_t count,
                    std::span<const std::string> languages = {}) {
  std::string out(kHead);
  out.append("<").append(root).append(" xmlns=\"").append(kNamespace).append("\"");
  if (!languages.empty()) out.append(" xmlns:xhtml=\"").append(kXhtml).append("\"");
  out.append(">\n");
  // The range is not checked here: from + count must not pass the end of locations.
  for (std::size_t i = from; i < from + count; ++i) {
    out.append("<").append(entry).append("><loc>");
    out += platform::web::html_escape(locations[i]);  // its references are XML's too
    out.append("</loc>");
    AppendAlternates(out, locations[i], languages);
    out.append("</").append(entry).append(">\n");
  }
  out.append("</").append(root).append(">\n");
  return out;
}

// n of "<n>.xml", from 1 on; nothing for any other text.
std::optional<std::size_t> PartNumber(std::string_view part) {
  if (!part.ends_with(".xml")) return std::nullopt;
  part.remove_suffix(4);
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
  // An overflowing number or no digits at all sets ec, and "2x.xml" stops short of the end.
  // Refusing a leading zero gives each part one name, so "01.xml" is not "1.xml". For ".xml" the
  // ec test ends the condition before front() would read an empty text.
  if (ec != std::errc() || end != part.data() + part.size() || n == 0 || part.front() == '0')
    return std::nullopt;
  return n;
}

}  // namespace

std::optional<std::string> SitemapFile(const std::vector<std::string>& pages, std::string_view part,
                                       std::string_view base, std::size_t limit,
                                       std::span<const std::string> languages) {
  // Rounds up, so 100001 pages at a limit of 50000 make 3 parts; no pages still make one, empty,
  // file. The limit must be above zero.
  const std::size_t parts = std::max<std::size_t>(1, (pages.size() + limit - 1) / limit);
  if (part.empty()) {
    if (parts == 1) return Listing("urlset", "url", pages, 0, pages.size(), languages);
    std::vector<std::string> files;
    for (std::size_t n = 1; n <= parts; ++n)
      files.push_back(std::string(base) + "/sitemaps/" + std::to_string(n) + ".xml");
    return Listing("sitemapindex", "sitemap", files, 0, files.size());
  }
  const auto n = PartNumber(part);
  // While everything fits one file, even "1.xml" does not exist.
  if (parts == 1 || !n || *n > parts) return std::nullopt;
  // Part 3 of 100001 pages starts at 100000 and lists min(50000, 1) = 1 page.
  const std::size_t from = (*n - 1) * limit;
  return Listing("urlset", "url", pages, from, std::min(limit, pages.size() - from), languages);
}

}  // namespace controllers
