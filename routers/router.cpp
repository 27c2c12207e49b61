/*
 * Fills the router it is given with the portal's routes. Pages that only show a template come from
 * a constant table and share PageController; the other routes name their controller, and several
 * controllers declare a group of routes that is mounted under a prefix. Policies such as the body
 * limit and the refusal of cross-site requests are assigned to a route as it is added. Removing
 * the old comments file is a separate step that needs neither the router nor the settings.
 */
#include "routers/router.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "controllers/account_data.hpp"
#include "controllers/api.hpp"
#include "controllers/api_own_work.hpp"
#include "controllers/dcat.hpp"
#include "controllers/details.hpp"
#include "controllers/language.hpp"
#include "controllers/login.hpp"
#include "controllers/oidc.hpp"
#include "controllers/page.hpp"
#include "controllers/search.hpp"
#include "controllers/sitemap.hpp"
#include "controllers/user.hpp"
#include "controllers/workflow.hpp"
#include "controllers/workflows.hpp"
#include "controllers/workspace.hpp"
#include "platform/log/log.hpp"

namespace routers {

using namespace controllers;

namespace {

// Each shows its template; the site frame gives it the site's links (Website, Email) and the
// signed-in state, as it gives every page.
// clang-format off
//   path                  template          methods
constexpr PlainPage kPlainPages[] = {
    {"/",                 "index.tpl"},
    {"/logout",           "logout.tpl",     "get"},
    {"/workflow",         "workflow.tpl"},
    {"/workflow/open",    "workflow.tpl",   "*"},
    {"/workflow/export",  "workflow.tpl",   "*"},
    {"/schedule",         "schedule.tpl"},
    {"/map",              "map.tpl"},
    {"/datacenter",       "datacenter.tpl"},
    {"/partner",          "item.tpl"},
    {"/item",             "item.tpl"},
    {"/item/add",         "item_add.tpl",   "*"},
    {"/swagger",          "swagger.tpl"},
    {"/swagger/catalog",  "swagger_catalog.tpl"},
};
// clang-format on

void AddPlainPage(platform::web::router& r, const PlainPage& page) {
  // Without methods the mapping and the action list stay empty, which leaves the page to
  // PageController's own verb handlers.
  if (page.methods.empty()) {
    r.add_made_with<PageController>(page.path, "", {}, page.template_name);
  } else {
    // The methods become the left side of the mapping: "get" gives "get:Show" and "*" gives
    // "*:Show". The name after the colon has to match the one in the action list.
    r.add_made_with<PageController>(page.path, std::string(page.methods) + ":Show",
                                    {{"Show", &PageController::Show}}, page.template_name);
  }
}

}  // namespace

// The span views a constant array of static storage, so callers may keep it for the whole run.
std::span<const PlainPage> PlainPages() { return kPlainPages; }

void RemoveCommentsFile() {
  // An annotation cache file that older builds left behind; its absence is the usual case.
  constexpr const char* comments_file = "routers/commentsRouter_controllers.cpp";
  // The path is relative, so it is looked up under the working directory. A failure, a missing
  // file included, is logged and the start goes on.
  if (::unlink(comments_file) != 0) {
    platform::log::warning(std::string("Couldn't remove comments file: remove ") + comments_file +
                           ": " + std::strerror(errno));
  }
}

void Init(platform::web::router& r, const models::PortalSettings& site) {
  // The plain pages go in first; "/logout" is among them with GET alone, which leaves its POST to
  // the route added below.
  for (const PlainPage& page : kPlainPages) AddPlainPage(r, page);

  // A route that changes state refuses cross-site requests; one that takes more than a small
  // form declares its body limit.
  // clang-format off
  //       path                controller            mapping          actions
  r.add<SearchController>    ("/search");
  r.add<LoginController>     ("/login");
  r.add<OidcController>      ("/oidc",             "get:Connect",  {{"Connect", &OidcController::Connect}});
  r.add<OidcController>      ("/oidc-callback",    "*:Callback",   {{"Callback", &OidcController::Callback}});
  // Signing out changes state, so it is a POST that refuses cross-site requests, while a GET of
  // the same path only shows the logout template.
  r.add<OidcController>      ("/logout",           "post:Logout",  {{"Logout", &OidcController::Logout}})
      = {.refuse_cross_site = true};
  r.add<OidcController>      (controllers::SignedOutPath, "get:SignedOut", {{"SignedOut", &OidcController::SignedOut}});
  r.add<UserController>      ("/user");
  r.add<LanguageController>  ("/language",         "post:Choose",  {{"Choose", &LanguageController::Choose}})
      = {.refuse_cross_site = true};
  // The one route here with a body limit of its own, taken from the site's settings, since a whole
  // workflow is sent to it.
  r.add<WorkflowController>  ("/workflow/save",    "*:Save",       {{"Save", &WorkflowController::Save}})
      = {.body_limit = site.WorkflowSaveLimit, .refuse_cross_site = true};
  r.add<WorkflowController>  ("/workflow/graph",   "get:Graph",    {{"Graph", &WorkflowController::Graph}})
      = {.refuse_cross_site = true};

  // A mounted controller lists its own routes in Declarations(), so a new route of such a group is
  // added there and not here.
  r.mount<DetailsController>  ("/details",   DetailsController::Declarations());
  r.mount<WorkspaceController>("/workspace", WorkspaceController::Declarations());
  r.mount<WorkflowsController>("/workflows", WorkflowsController::Declarations());
  r.mount<AccountDataController>("/user",    AccountDataController::Declarations());
  // Two controllers share this prefix, as two others share "/" below, so their declarations must
  // not claim the same path and method.
  r.mount<OwnWorkApiController>("/api/v1",  OwnWorkApiController::Declarations());
  r.mount<ApiController>      ("/api/v1",    ApiController::Declarations());
  r.mount<SitemapController>  ("/",          SitemapController::Declarations());
  r.mount<DcatController>     ("/",          DcatController::Declarations());
  // clang-format on
}

}  // namespace routers
