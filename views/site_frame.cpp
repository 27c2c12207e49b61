/*
 * Builds the callback that fills a page's data with the values its surrounding frame shows.
 * Settings and resource kinds are read once, when the callback is made, and its captures hold them
 * from then on. Only the signed-in name is worked out on each call, from the session passed in.
 */
#include "views/site_frame.hpp"

#include <memory>
#include <string>

#include "models/resource_kinds.hpp"

namespace views {

namespace {

using platform::tmpl::value;

value Shared(std::string text) { return value(std::make_shared<const std::string>(std::move(text))); }

}  // namespace

platform::web::page_frame SiteFrame(const models::PortalSettings& site) {
  // Made once: every page then shares these values instead of copying them.
  platform::tmpl::list kinds;
  platform::tmpl::map by_word;
  for (const auto& kind : models::ResourceKinds()) {
    value entry(platform::tmpl::map{{"Word", kind.word},
                                    {"Singular", kind.singular},
                                    {"Plural", kind.plural},
                                    {"SearchField", kind.searchField}});
    // Passed without a move, because the same entry is needed again for the lookup by word.
    kinds.push_back(entry);
    by_word.emplace(kind.word, entry);
  }
  // Captures no reference to site, so the callback may outlive the settings; later changes to them
  // do not reach it.
  return [website = Shared(site.Website), email = Shared(site.Email), kinds = value(std::move(kinds)),
          by_word = value(std::move(by_word))](platform::tmpl::map& data,
                                               platform::web::session* browser_session) {
    using platform::web::add_frame_value;
    add_frame_value(data, "Website", website);
    add_frame_value(data, "Email", email);
    std::string login;
    // A null session and a session without a login both leave the text empty.
    if (browser_session) login = browser_session->get("login").value_or("");
    add_frame_value(data, "SignedInAs", std::move(login));
    add_frame_value(data, "Kinds", kinds);
    add_frame_value(data, "KindByWord", by_word);
  };
}

}  // namespace views
