#include "controllers/language.hpp"

#include <algorithm>

#include "controllers/own_work.hpp"
#include "pages/page_language.hpp"
#include "platform/i18n/catalogs.hpp"
#include "platform/web/local_path.hpp"
#include "platform/web/page_language.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace {

using platform::i18n::N_;

bool Offered(std::string_view tag) {
  const auto tags = pages::OfferedLanguages();
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void KeepChoice(platform::web::controller& c, std::string_view tag) {
  c.set_cookie(platform::web::language_cookie, tag, "/", kLanguageCookieLifetime);
}

}  // namespace

std::string LanguageReturnPath(std::string_view next) {
  return platform::web::is_local_path(next) ? platform::web::without_language(next) : "/";
}

asio::awaitable<void> LanguageController::Choose() {
  const std::string tag = get_string("lang");
  if (!Offered(tag)) {
    show_failure(400, N_("Unknown language"),
                 N_("The form named no language that the portal offers."));
    co_return;
  }
  KeepChoice(*this, tag);
  // The page the reader goes back to already is in the new language, whatever the database
  // says: a store that does not answer costs the next sign-ins the choice, not this one.
  if (auto account = SignedInAccount(*this, services().Site); account && services().Store) {
    auto stored = co_await services().Store->set_language(std::move(*account), tag);
    NoteStoreOutcome(services(), stored ? nullptr : &stored.error());
  }
  redirect(platform::web::location_escape(LanguageReturnPath(get_string("next"))), 303);
}

void AdoptAccountLanguage(platform::web::controller& c, const store::account& account) {
  if (account.language.empty() || !Offered(account.language) ||
      !c.cookie(platform::web::language_cookie).empty())
    return;
  KeepChoice(c, account.language);
}

}  // namespace controllers
