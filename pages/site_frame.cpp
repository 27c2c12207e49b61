#include "pages/site_frame.hpp"

#include <memory>
#include <string>
#include <vector>

#include "platform/web/local_path.hpp"
#include "platform/web/page_language.hpp"

namespace pages {

namespace {

using platform::tmpl::value;

value Shared(std::string text) {
  return value(std::make_shared<const std::string>(std::move(text)));
}

// The page a "Sign in" link comes back to: this one, unless it is a step of signing in or out
// itself (whose query may hold a sign-in code) or not a local path.
std::string SignInNext(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  for (std::string_view own : {"/oidc", "/oidc-callback", "/logout", "/login"}) {
    if (path == own) return {};
  }
  return platform::web::is_local_path(target) ? std::string(target) : std::string();
}

// The language menu's entries, one list for each language a page may be in.
std::vector<value> LanguageMenus(const std::vector<std::string>& tags) {
  std::vector<value> menus;
  for (const std::string& current : tags) {
    platform::tmpl::list entries;
    for (const std::string& tag : tags)
      entries.push_back(platform::tmpl::map{
          {"Tag", tag}, {"Name", LanguageName(tag)}, {"Current", tag == current}});
    menus.push_back(std::move(entries));
  }
  return menus;
}

// The page at target in each language, then for a reader whose language is still to choose.
platform::tmpl::list Alternates(const std::string& portal, const std::vector<std::string>& tags,
                                std::string_view target) {
  const std::string page = portal + platform::web::without_language(target);
  const char* joiner = page.find('?') == std::string::npos ? "?lang=" : "&lang=";
  platform::tmpl::list alternates;
  for (const std::string& tag : tags)
    alternates.push_back(platform::tmpl::map{{"Lang", tag}, {"URL", page + joiner + tag}});
  alternates.push_back(platform::tmpl::map{{"Lang", "x-default"}, {"URL", page}});
  return alternates;
}

}  // namespace

platform::web::page_frame SiteFrame(const models::PortalSettings& site,
                                    std::span<const std::string> languages) {
  std::vector<std::string> tags(languages.begin(), languages.end());
  if (tags.size() < 2) tags.clear();  // nothing to choose
  // Made once: every page then shares these texts instead of copying them.
  return [website = Shared(site.Website), email = Shared(site.Email),
          portal = Shared(models::PortalAddress(site)), address = models::PortalAddress(site),
          menus = LanguageMenus(tags),
          tags](platform::tmpl::map& data, const platform::web::frame_request& request) {
    using platform::web::add_frame_value;
    add_frame_value(data, "Website", website);
    add_frame_value(data, "Email", email);
    add_frame_value(data, "PortalURL", portal);  // for canonical links
    std::string login;
    if (request.browser_session) login = request.browser_session->get("login").value_or("");
    add_frame_value(data, "SignedInAs", std::move(login));
    add_frame_value(data, "SignInNext", SignInNext(request.target));
    if (tags.empty()) return;
    const std::size_t language = request.language < tags.size() ? request.language : 0;
    add_frame_value(data, "Languages", menus[language]);
    add_frame_value(data, "LanguageName", LanguageName(tags[language]));
    const bool here = platform::web::is_local_path(request.target);
    add_frame_value(data, "Here", here ? std::string(request.target) : std::string());
    if (here) add_frame_value(data, "Alternates", Alternates(address, tags, request.target));
  };
}

}  // namespace pages
