// The portal's read-only JSON API under /api/v1: the search and records by kind and ID (the
// workspace and workflows: api_own_work.hpp).
// Every answer is JSON, errors included (problem details, api_problem.hpp, with the status the
// page would have), and may be read from any origin, without credentials; data answers carry
// an ETag and are answered 304 when the reader's copy is current.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "controllers/portal_controller.hpp"
#include "models/resource_kinds.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

class ApiController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "ApiController";
  // GET /api/v1/search: the search page's results (the same query parameters) as JSON.
  asio::awaitable<void> GetSearch();
  // GET /api/v1/<kind>/<id>: the record as the catalog holds it.
  asio::awaitable<void> GetRecord(const models::ResourceKind& kind, std::string id);
  // GET /api/v1/<kind>?id=<id>: the same as GetRecord, for any ID.
  asio::awaitable<void> GetRecordById(std::string word);
  // Any other path or method under the namespace: a preflight's answer, 405 for a known path,
  // else 404.
  asio::awaitable<void> Unknown();

  // Routes relative to the /api/v1 namespace; an action is one row here.
  static std::vector<platform::web::declared_route<ApiController>> Declarations();

 private:
  void Answer(const boost::json::value& body);
  void Fail(unsigned status, std::string_view message);
  // The catalog failed the answer: 504 when it ran out of time, else 502.
  void FailCatalog(const swagger::Error& err);
};

}  // namespace controllers
