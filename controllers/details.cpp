#include "controllers/details.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/notice.hpp"
#include "models/resource_kinds.hpp"
#include "platform/http/codec.hpp"
#include "platform/log/log.hpp"
#include "platform/text/ascii.hpp"
#include "platform/web/local_path.hpp"

namespace controllers {

namespace {

// The resource type word of a details route: the segment after the namespace
// ("/details/data/:id" gives "data").
std::string_view TypeWord(std::string_view pattern) {
  if (pattern.starts_with('/')) pattern.remove_prefix(1);
  pattern.remove_prefix(std::min(pattern.size(), pattern.find('/') + 1));
  return pattern.substr(0, pattern.find('/'));
}

constexpr const char* kNotAdded =
    "The catalog could not add this resource to your workspace. Please try again in a moment.";

}  // namespace

asio::awaitable<void> DetailsController::GetElementInfo(std::string id) {
  // Every details route is made from a kind (Declarations), so the word always has one.
  const models::ResourceKind& kind = *models::FindResourceKind(TypeWord(route_pattern()));
  auto fetched = co_await kind.fetchOne(*swagger::ZUCatalogAPI, id);
  if (!fetched.err) {
    data()["data"] = std::move(fetched.record);
    set_template("details.tpl");
  } else if (fetched.unknown) {
    std::string what = kind.singular;  // "data set" in the middle of a sentence
    what[0] = platform::text::to_lower(what[0]);
    show_failure(404, "Resource not found",
                 "The catalog holds no " + what + " with this ID. It may have been removed.");
  } else {
    ShowCatalogUnavailable(*this);
  }
}

asio::awaitable<void> DetailsController::SubmitToWorkspace(std::string id) {
  const std::string word(TypeWord(route_pattern()));
  auto added = co_await swagger::ZUCatalogAPI->WorkspaceApi.WorkspaceControllerAddModelToWorkspace(
      swagger::Background(), id, word);
  if (added.err) platform::log::warning(added.err.Error());
  // A form on a result page says where it came from; the browser goes back there and is told
  // what happened.
  const std::string return_to = get_string("return_to");
  if (return_to.empty()) {
    if (added.err) {
      show_failure(502, "Not added to your workspace", kNotAdded);
      co_return;
    }
    // See other: the browser shows the workspace with a GET, and a reload does not post again.
    redirect("/workspace", 303);
    co_return;
  }
  std::string name = get_string("name");
  if (name.empty()) name = "this resource";
  if (added.err)
    LeaveNotice(*this, {true, kNotAdded, "", ""});
  else
    LeaveNotice(*this, {false, "Added", std::move(name),
                        "/details/" + word + "/" + platform::http::path_segment_escape(id)});
  // Only to a page of this site: a form field must not send the browser elsewhere.
  redirect(platform::web::is_local_path(return_to) ? platform::web::location_escape(return_to)
                                                   : "/workspace",
           303);
}

std::vector<platform::web::declared_route<DetailsController>> DetailsController::Declarations() {
  // The declarations refer to their paths, which therefore live as long as the program.
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& kind : models::ResourceKinds()) out.push_back("/" + kind.word + "/:id");
    return out;
  }();
  std::vector<platform::web::declared_route<DetailsController>> routes;
  for (const auto& path : paths) {
    routes.push_back({"SubmitToWorkspace",
                      path,
                      {"POST"},
                      &DetailsController::SubmitToWorkspace,
                      {.refuse_cross_site = true}});
    routes.push_back({"GetElementInfo", path, {"GET"}, &DetailsController::GetElementInfo});
  }
  return routes;
}

}  // namespace controllers
