#include "controllers/details.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "api-client/zu-catalog/api_computing.hpp"
#include "api-client/zu-catalog/api_data.hpp"
#include "api-client/zu-catalog/api_datacenter.hpp"
#include "api-client/zu-catalog/api_storage.hpp"
#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "platform/log/log.hpp"

namespace controllers {

namespace {

// The resource type word of a details route: the segment after the namespace
// ("/details/data/:id" gives "data").
std::string TypeWord(std::string_view pattern) {
  if (pattern.starts_with('/')) pattern.remove_prefix(1);
  pattern.remove_prefix(std::min(pattern.size(), pattern.find('/') + 1));
  return std::string(pattern.substr(0, pattern.find('/')));
}

// A short page of the portal's own fixed texts, for answers that have no template.
void WriteMessagePage(platform::web::controller& c, unsigned status, std::string_view title,
                      std::string_view message) {
  std::string page;
  page.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")
      .append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
      .append(title)
      .append(" · zuscout</title>\n")
      .append("<link rel=\"stylesheet\" href=\"/static/vendor/bootstrap/bootstrap.min.css\">\n")
      .append("<link rel=\"stylesheet\" href=\"/static/css/site.css\">\n</head>\n<body>\n")
      .append("<main id=\"main\" class=\"container py-5\">\n<h1 class=\"h3\">")
      .append(title)
      .append("</h1>\n<p class=\"lead\">")
      .append(message)
      .append("</p>\n<p><a class=\"btn btn-primary\" href=\"/search\">Search the catalog</a> ")
      .append("<a class=\"btn btn-outline-secondary\" href=\"/workspace\">Your workspace</a> ")
      .append("<a class=\"btn btn-link\" href=\"/\">Home</a></p>\n</main>\n</body>\n</html>\n");
  c.set_status(status);
  c.write_body(std::move(page), "text/html; charset=utf-8");
}

// Shows the fetched record, or tells the browser why there is none: the catalog does not
// know the ID (404), or it failed or could not be reached (502).
template <class T>
void ShowRecord(platform::web::controller& c, const std::string& word,
                swagger::Result<T>&& fetched) {
  if (!fetched.err) {
    c.data()["data"] = swagger::ToValue(std::move(fetched.value));
    c.set_template("details.tpl");
    return;
  }
  if (fetched.err.swagger() && fetched.response && fetched.response->status == 404) {
    WriteMessagePage(
        c, 404, "Resource not found",
        "The catalog holds no " + word + " resource with this ID. It may have been removed.");
  } else {
    WriteMessagePage(c, 502, "Catalog unavailable",
                     "The catalog could not be reached or did not answer properly. Please try "
                     "again in a moment.");
  }
}

}  // namespace

asio::awaitable<void> DetailsController::GetElementInfo(std::string id) {
  const std::string word = TypeWord(route_pattern());
  auto& api = *swagger::ZUCatalogAPI;
  if (word == "computing") {
    ShowRecord(
        *this, word,
        co_await api.ComputingApi.ComputingControllerGetComputingByID(swagger::Background(), id));
  } else if (word == "data") {
    ShowRecord(*this, word,
               co_await api.DataApi.DataControllerGetDataByID(swagger::Background(), id));
  } else if (word == "datacenter") {
    ShowRecord(
        *this, word,
        co_await api.DatacenterApi.DatacenterControllerGetOneDatacenter(swagger::Background(), id));
  } else if (word == "storage") {
    ShowRecord(*this, word,
               co_await api.StorageApi.StorageControllerGet(swagger::Background(), id));
  }
}

asio::awaitable<void> DetailsController::SubmitToWorkspace(std::string id) {
  auto added = co_await swagger::ZUCatalogAPI->WorkspaceApi.WorkspaceControllerAddModelToWorkspace(
      swagger::Background(), id, TypeWord(route_pattern()));
  if (added.err) {
    platform::log::warning(added.err.Error());
    WriteMessagePage(
        *this, 502, "Not added to your workspace",
        "The catalog could not add this resource to your workspace. Please try again in a moment.");
    co_return;
  }
  // See other: the browser shows the workspace with a GET, and a reload does not post again.
  redirect("/workspace", 303);
}

std::vector<platform::web::declared_route<DetailsController>> DetailsController::Declarations() {
  using C = DetailsController;
  return {
      {"SubmitToWorkspace", "/computing/:id", {"POST"}, &C::SubmitToWorkspace},
      {"GetElementInfo", "/computing/:id", {"GET"}, &C::GetElementInfo},
      {"SubmitToWorkspace", "/data/:id", {"POST"}, &C::SubmitToWorkspace},
      {"GetElementInfo", "/data/:id", {"GET"}, &C::GetElementInfo},
      {"SubmitToWorkspace", "/datacenter/:id", {"POST"}, &C::SubmitToWorkspace},
      {"GetElementInfo", "/datacenter/:id", {"GET"}, &C::GetElementInfo},
      {"SubmitToWorkspace", "/storage/:id", {"POST"}, &C::SubmitToWorkspace},
      {"GetElementInfo", "/storage/:id", {"GET"}, &C::GetElementInfo},
  };
}

}  // namespace controllers
