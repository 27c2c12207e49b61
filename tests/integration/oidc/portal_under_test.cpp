/*
 * Wraps an in-process portal for tests and gathers its standard output lines across calls, so
 * printed() returns all of them since the start or the last clear_printed().
 */
#include "portal_under_test.hpp"

#include "models/config.hpp"

namespace oidc_test {

namespace {

// Runs while portal_ is being initialized, so the secret is in the global settings before the
// portal exists.
platform::web::settings settings_with_secret(std::string client_secret) {
  models::GetPortalSettings().OidcClientSecret = std::move(client_secret);
  return test_support::portal_settings();
}

}  // namespace

portal_under_test::portal_under_test(std::string client_secret)
    : portal_(settings_with_secret(std::move(client_secret))) {}

std::vector<std::string> portal_under_test::printed() {
  for (auto& line : test_support::texts(portal_.take_lines(), platform::log::stream::out))
    printed_.push_back(std::move(line));
  return printed_;
}

void portal_under_test::clear_printed() {
  portal_.take_lines();
  printed_.clear();
}

}  // namespace oidc_test
