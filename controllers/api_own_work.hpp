// The JSON API's answers about users' own work, under /api/v1: the workspace (the caller's
// own when signed in, the shared one otherwise) and the caller's workflows. Reads only.
// Errors are problem details (api_problem.hpp) with the status the page would have. Answers
// about an account are private: never cached by others, never readable by another origin.
#pragma once

#include <boost/json/value.hpp>
#include <vector>

#include "controllers/portal_controller.hpp"
#include "platform/web/router.hpp"
#include "store/result.hpp"

namespace controllers {

namespace asio = boost::asio;

class OwnWorkApiController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "OwnWorkApiController";
  // GET /api/v1/workspace: {"shared": bool, "<kind>": [records]...}, the records the
  // catalog holds (the page shows the items it no longer holds as well).
  asio::awaitable<void> GetWorkspace();
  // GET /api/v1/workflows: {"workflows": [summary...]}, last saved first; 401 for a visitor.
  asio::awaitable<void> ListWorkflows();
  // GET /api/v1/workflows/<id>: the summary with "versions": [{version, saved, boxes}...].
  asio::awaitable<void> GetWorkflow(std::string id);

  // Routes relative to the /api/v1 namespace.
  static std::vector<platform::web::declared_route<OwnWorkApiController>> Declarations();

 private:
  void Answer(const boost::json::value& body, bool shared);
  void Fail(unsigned status, std::string_view message);
  // The store, or null after answering 503: the portal was built without one.
  store::work_store* Store();
  // Whether a store call failed, then answered with its error.
  template <class T>
  bool Failed(const store::result<T>& answered);
};

}  // namespace controllers
