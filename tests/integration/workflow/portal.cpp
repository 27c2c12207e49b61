/*
 * Runs one portal on four server threads and turns plain arguments into HTTP exchanges with it;
 * what the portal prints is collected as lines and split by stream when asked for.
 */
#include "tests/integration/workflow/portal.hpp"

#include "tests/support/http_exchange.hpp"

namespace workflow_test {

namespace {

platform::web::settings Settings() {
  auto s = test_support::portal_settings();
  s.server.threads = 4;
  return s;
}

}  // namespace

Portal::Portal() : portal_(Settings()) {}

platform::http::client_response Portal::Send(const std::string& method, const std::string& target,
                                             const std::string& form_body, bool has_body) {
  platform::http::client_request request;
  request.method = method;
  request.url = portal_.url(target);
  // The form type is sent only with a body, so a bodiless request carries no content type from
  // here.
  if (has_body) request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = form_body;
  request.has_body = has_body;
  return test_support::exchange(request);
}

Printed Portal::TakePrinted() {
  auto lines = portal_.take_lines();
  return {test_support::texts(lines, platform::log::stream::out),
          test_support::texts(lines, platform::log::stream::err)};
}

}  // namespace workflow_test
