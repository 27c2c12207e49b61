/*
 * Ties each configuration key to the field it sets, through a table whose rows hold the key, its
 * default as text, its documentation and a form that reads a value. A form receives the
 * ConfigTargets and the text, and either writes the field and returns true or returns false for a
 * text it rejects. The three forms defined here cover values with rules of their own: the graph
 * file's path, the save limit and the sign-in addresses. The other rows take ready-made forms from
 * platform::conf. The table itself holds no settings: its accessors find the fields in whichever
 * targets the caller passes.
 */
#include "models/config_table.hpp"

#include <boost/url/parse.hpp>

#include <cstdint>

#include "platform/conf/value_forms.hpp"

namespace models {

namespace {

namespace conf = platform::conf;
using Form = conf::value_form<ConfigTargets>;

// A path; an empty one keeps the default.
Form PathForm() {
  // Rejects nothing: whether the path can be opened or written is not checked when the setting is
  // read.
  return {"a path", "", [](ConfigTargets& t, std::string_view text, std::string&) {
            // Without this test an empty text would erase the file name the field already holds.
            if (!text.empty()) t.Site.GraphFile = std::string(text);
            return true;
          }};
}

// A positive number of bytes; an empty text keeps the default.
Form SaveLimitForm() {
  // The range in words, "1 or more", must agree with the lower bound the lambda passes to
  // parse_whole_number.
  return {"a number of bytes", "1 or more",
          [](ConfigTargets& t, std::string_view text, std::string&) {
            if (text.empty()) return true;
            // Parsed into a local first, so a rejected text leaves the limit as it was: "0" is
            // below the bound of 1, returns false, and a limit of 8388608 stays.
            std::uint64_t bytes = 0;
            if (!conf::parse_whole_number(text, 1, UINT64_MAX, bytes)) return false;
            t.Site.WorkflowSaveLimit = bytes;
            return true;
          }};
}

// An absolute http or https URL without query or fragment; an empty one keeps the URL built
// from the host settings.
template <class Field>
Form AddressForm(Field field) {
  // The lambda captures field by value because the form ends up in a static table and outlives
  // this call. field must return a non-null pointer to a std::string inside the targets it is
  // given.
  return {"an http or https URL", "",
          [field](ConfigTargets& t, std::string_view text, std::string&) {
            // An empty text skips the check, since it has no scheme and would fail to parse, yet
            // it is a valid way to leave the address unset.
            if (!text.empty()) {
              auto url = boost::urls::parse_absolute_uri(text);
              if (!url || (url->scheme() != "http" && url->scheme() != "https") ||
                  url->host().empty() || url->has_query() || url->has_fragment())
                return false;
            }
            std::string& target = *field(t);
            target = std::string(text);
            while (target.ends_with('/')) target.pop_back();
            return true;
          }};
}

}  // namespace

// Built on the first call and shared by all later ones; initialisation of a function-local static
// is thread-safe.
const conf::setting_table<ConfigTargets>& ConfigTable() {
  using T = ConfigTargets;
  // The numeric defaults repeat, as text, the initial values in the settings structs, so change
  // both together: "8388608" is 8 * 1024 * 1024 and "67108864" is 64 << 20. The catalog address
  // differs: its field starts empty and the default stands only here. A numeric row's upper bound
  // must fit its field: UINT64_MAX >> 2 is 2^62 - 1, which the signed 64-bit AccountMaxBytes can
  // hold. portal-url uses the plain text form, not AddressForm; PortalAddress drops its trailing
  // slashes when it reads the field.
  static const conf::setting_table<T> table({
      {"zu-catalog", "127.0.0.1:49618",
       "where the catalog service listens: host and port, without scheme or path",
       conf::text<T>("host:port", [](T& t) { return &t.Catalog.ZuCatalogUrl; })},
      {"zu-catalog-token", "",
       "the access token sent verbatim in the catalog requests' authorization header; never "
       "logged",
       conf::text<T>("text", [](T& t) { return &t.Catalog.ZuCatalogToken; })},
      {"zu-catalog-timeout", "10",
       "seconds one catalog call may take, and all the calls of one page together; a page whose "
       "call runs out answers 504 at once",
       conf::duration<std::chrono::seconds, T>("seconds", 1, 600,
                                               [](T& t) { return &t.Catalog.ZuCatalogTimeout; })},
      {"website", "https://www.example.org", "the site named in the page footers",
       conf::text<T>("a URL", [](T& t) { return &t.Site.Website; })},
      {"email", "contact@example.org", "the contact address in the page footers",
       conf::text<T>("an e-mail address", [](T& t) { return &t.Site.Email; })},
      {"operator", "Example Research Infrastructure",
       "who runs the portal: the publisher of the DCAT-AP catalog, whose contact point is the "
       "email setting",
       conf::text<T>("a name", [](T& t) { return &t.Site.Operator; })},
      {"oidc-issuer-host", "127.0.0.1",
       "the sign-in provider's host; the issuer is http://<host>:5556/dex unless oidc-issuer-url "
       "names it",
       conf::text<T>("a host", [](T& t) { return &t.Site.OidcIssuerHost; })},
      {"oidc-redirect-host", "127.0.0.1",
       "the portal's host as browsers see it; the callback is http://<host>:8080/oidc-callback "
       "unless oidc-redirect-url names it",
       conf::text<T>("a host", [](T& t) { return &t.Site.OidcRedirectHost; })},
      {"oidc-issuer-url", "",
       "the sign-in provider's whole issuer URL, e.g. https://login.example.org/realms/x; empty: "
       "built from oidc-issuer-host",
       AddressForm([](T& t) { return &t.Site.OidcIssuerUrl; })},
      {"oidc-redirect-url", "",
       "the whole URL the provider sends browsers back to, which must reach the portal's "
       "/oidc-callback, e.g. https://portal.example.org/oidc-callback; empty: built from "
       "oidc-redirect-host",
       AddressForm([](T& t) { return &t.Site.OidcRedirectUrl; })},
      {"oidc-client-secret", "",
       "the secret the provider issued to the client zunova-search; empty: sign-in fails (a "
       "warning at start); never logged",
       conf::text<T>("text", [](T& t) { return &t.Site.OidcClientSecret; })},
      {"workflow-save-limit", "8388608",
       "the most bytes of body one workflow save takes; a larger one is answered 413, unread",
       SaveLimitForm()},
      {"oidc-pending-key", "",
       "the key that seals the pending sign-in cookie; empty: one drawn at the first sign-in; "
       "instances behind one address must share it; never logged",
       conf::text<T>("text", [](T& t) { return &t.Site.OidcPendingKey; })},
      {"portal-url", "",
       "the portal's address as browsers reach it (scheme, host, port), for absolute links: "
       "canonical links, JSON-LD, the sitemap, robots.txt; empty: http://<oidc-redirect-host>:8080",
       conf::text<T>("a URL", [](T& t) { return &t.Site.PortalUrl; })},
      {"graph-file", "graph.xml",
       "where workflow saves keep the latest graph, relative to the working directory; instances "
       "may share one file",
       PathForm()},
      {"database", "sqlite:zuscout.db",
       "where users' workspaces and workflows are kept: sqlite:<file> (relative to the working "
       "directory) or postgresql://<user>@<host>:<port>/<db> (needed for several instances; the "
       "password from PGPASSWORD or libpq's password file, never here)",
       conf::text<T>("a database", [](T& t) { return &t.Site.Database; })},
      {"database-connections", "4",
       "the database connections (and their worker threads) of each instance; SQLite reads through "
       "two of them at most, as more hold each other up on the file's locks",
       conf::whole_number<T>("a number", 1, 64, [](T& t) { return &t.Site.DatabaseConnections; })},
      {"workflow-versions-kept", "50",
       "the versions each workflow keeps; a save drops the oldest beyond them",
       conf::whole_number<T>("a number", 1, 100000,
                             [](T& t) { return &t.Site.WorkflowVersionsKept; })},
      {"account-max-workflows", "100", "the most workflows one account keeps",
       conf::whole_number<T>("a number", 1, 1000000,
                             [](T& t) { return &t.Site.AccountMaxWorkflows; })},
      {"account-max-versions", "5000",
       "the most workflow versions one account keeps, all its workflows together",
       conf::whole_number<T>("a number", 1, 100000000,
                             [](T& t) { return &t.Site.AccountMaxVersions; })},
      {"account-max-bytes", "67108864",
       "the most bytes of graphs one account keeps, every version counted",
       conf::whole_number<T>("a number of bytes", 1, UINT64_MAX >> 2,
                             [](T& t) { return &t.Site.AccountMaxBytes; })},
  });
  return table;
}

}  // namespace models
