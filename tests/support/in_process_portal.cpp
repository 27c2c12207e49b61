/*
 * Builds and starts the portal inside the test process and talks to it over real loopback
 * connections. The log capture is set before the portal is built and removed after it is gone; in
 * between, the lines gather in one list under a mutex, and the take functions empty it. Requests
 * go through test_support::exchange(), while signed_in_cookie() works directly on the portal's
 * session store. The remaining functions prepare settings and directories for such a portal.
 */
#include "tests/support/in_process_portal.hpp"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "api-client/zu-catalog/client.hpp"
#include "models/config.hpp"
#include "platform/web/session.hpp"
#include "portal/assembly.hpp"
#include "tests/support/http_exchange.hpp"

namespace test_support {

std::filesystem::path source_dir() {
  const char* dir = std::getenv("ZUSCOUT_SOURCE_DIR");
  // A path must not be made from a null pointer. The defaults of portal_setup call this and
  // build_dir(), so a default setup already throws when either variable is missing.
  if (!dir) throw std::runtime_error("ZUSCOUT_SOURCE_DIR is not set");
  return dir;
}

std::filesystem::path build_dir() {
  const char* dir = std::getenv("ZUSCOUT_BUILD_DIR");
  if (!dir) throw std::runtime_error("ZUSCOUT_BUILD_DIR is not set");
  return dir;
}

platform::web::settings portal_settings() {
  platform::web::settings s;
  s.server.address = "127.0.0.1";
  // Port 0 lets the system pick a free port; in_process_portal::port() tells which one it became.
  s.server.port = 0;
  s.server.threads = 2;
  // The hosts the tests' raw requests name, beside the portal's own.
  s.allowed_hosts = {"x", "portal.test"};
  return s;
}

in_process_portal::in_process_portal(portal_setup setup) {
  platform::log::set_capture([this](platform::log::stream stream, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back({stream, std::string(line)});
  });
  try {
    auto catalog =
        swagger::MakeZUCatalogAPI(setup.catalog.ZuCatalogUrl, setup.catalog.ZuCatalogToken);
    app_ = portal::BuildPortal(std::move(setup.web), setup.catalog, setup.site, std::move(catalog),
                               setup.deployment, setup.catalogs, std::move(setup.store));
    if (!app_->start()) throw std::runtime_error("the portal did not start");
  } catch (...) {
    // The destructor does not run when a constructor throws, and the capture holds this, so it has
    // to be taken off here before the object goes.
    platform::log::set_capture({});
    throw;
  }
  take_lines();
}

in_process_portal::~in_process_portal() {
  app_->stop();
  // app_ is declared before mutex_ and lines_ and would by default be destroyed after them.
  // Destroying it here, with the capture still set, lets the lines it logs while stopping find
  // both alive.
  app_.reset();
  platform::log::set_capture({});
}

unsigned short in_process_portal::port() const { return app_->port(); }

std::string in_process_portal::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(target);
}

platform::http::client_response in_process_portal::send(std::string method, std::string_view target,
                                                        std::string form_body,
                                                        bool has_body) const {
  platform::http::client_request request;
  request.method = std::move(method);
  request.url = url(target);
  // Goes by has_body, not by the text: a form_body passed without the flag is sent with its length
  // but with no content type.
  if (has_body) request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = std::move(form_body);
  request.has_body = has_body;
  return test_support::exchange(request);
}

// Makes the session in the portal's own store, without asking a provider, so the portal knows the
// cookie when a request brings it.
std::string in_process_portal::signed_in_cookie(const std::string& issuer,
                                                const std::string& subject,
                                                const std::string& login) {
  auto* sessions = app_->sessions();
  if (!sessions) throw std::runtime_error("the portal keeps no sessions");
  platform::web::session session = sessions->fresh();
  session.protect();
  session.set("login", login);
  session.set("subject", subject);
  session.set("issuer", issuer);
  const std::string set = session.cookie_to_set().value_or("");
  if (set.empty()) throw std::runtime_error("the session store made no session");
  // A Cookie header carries the name and value without the attributes: "zuscoutsession=abc;
  // Path=/" becomes "zuscoutsession=abc". With no semicolon the whole text is kept.
  return set.substr(0, set.find(';'));
}

platform::http::client_response in_process_portal::get(std::string_view target) const {
  return send("GET", target);
}

platform::http::client_response in_process_portal::post_form(std::string_view target,
                                                             std::string body) const {
  return send("POST", target, std::move(body), true);
}

// Swaps the list for an empty one under the lock, so a line logged meanwhile is either in this
// result or in the next. The other take functions all draw on this one, and what one of them
// leaves out is gone: after take_warnings() the other lines cannot be read any more.
std::vector<in_process_portal::captured_line> in_process_portal::take_lines() {
  std::lock_guard lock(mutex_);
  return std::exchange(lines_, {});
}

printed_lines in_process_portal::take_printed() {
  printed_lines printed;
  for (auto& line : take_lines())
    (line.stream == platform::log::stream::out ? printed.out : printed.err)
        .push_back(std::move(line.text));
  return printed;
}

std::vector<std::string> in_process_portal::take_texts() {
  std::vector<std::string> out;
  for (auto& line : take_lines()) out.push_back(std::move(line.text));
  return out;
}

std::vector<std::string> in_process_portal::take_warnings() {
  std::vector<std::string> out;
  for (const auto& line : take_texts()) {
    auto at = line.find(" [W] ");
    // The mark is five characters long, hence at + 5 below. A line ending in " [W] no answer
    // (request 7)" comes out as "no answer".
    if (at == std::string::npos) continue;
    // The id of the request a warning is about is no part of what it says.
    std::string warning = line.substr(at + 5);
    // Searches from the end and asks for a closing bracket, so the same words earlier in the
    // message stay.
    if (const auto id = warning.rfind(" (request ");
        id != std::string::npos && warning.ends_with(")"))
      warning.erase(id);
    out.push_back(std::move(warning));
  }
  return out;
}

// mkdtemp writes the name it chose over the X's, so name has to be a modifiable string. The
// working directory belongs to the whole process, so other threads see the change as well.
temporary_working_directory::temporary_working_directory(const std::string& prefix) {
  std::string name = "/tmp/" + prefix + "XXXXXX";
  if (!::mkdtemp(name.data())) throw std::runtime_error("no temporary directory");
  previous_ = std::filesystem::current_path();
  path_ = name;
  std::filesystem::current_path(path_);
}

temporary_working_directory::~temporary_working_directory() {
  std::error_code ec;
  // Goes back before removing, so that the process does not stay in a deleted directory. The
  // error_code forms are used because a destructor must not throw; a failed clean-up goes
  // unreported.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

models::Config catalog_at(unsigned short port) {
  models::Config config{"127.0.0.1:" + std::to_string(port), "test-token"};
  // Every failed call's warning, for the tests that count them.
  config.CatalogWarningInterval = {};
  return config;
}

// One host serves as both issuer and callback host; the other settings keep their defaults.
models::PortalSettings sign_in_at(const std::string& host, std::string client_secret) {
  models::PortalSettings site;
  site.OidcIssuerHost = host;
  site.OidcRedirectHost = host;
  site.OidcClientSecret = std::move(client_secret);
  return site;
}

}  // namespace test_support
