#include "routers/router.hpp"

#include "controllers/api.hpp"
#include "controllers/datacenter.hpp"
#include "controllers/default.hpp"
#include "controllers/details.hpp"
#include "controllers/item.hpp"
#include "controllers/login.hpp"
#include "controllers/map.hpp"
#include "controllers/oidc.hpp"
#include "controllers/partner.hpp"
#include "controllers/schedule.hpp"
#include "controllers/search.hpp"
#include "controllers/sitemap.hpp"
#include "controllers/user.hpp"
#include "controllers/workflow.hpp"
#include "controllers/workspace.hpp"
#include "platform/log/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace routers {

using namespace controllers;

void RemoveCommentsFile() {
  // An annotation cache file that older builds left behind; its absence is the usual case.
  constexpr const char* comments_file = "routers/commentsRouter_controllers.cpp";
  if (::unlink(comments_file) != 0) {
    platform::log::warning(std::string("Couldn't remove comments file: remove ") + comments_file +
                           ": " + std::strerror(errno));
  }
}

void Init(platform::web::router& r, const models::PortalSettings& site) {
  // A route that changes state refuses cross-site requests; one that takes more than a small
  // form declares its body limit.
  //       path                controller            mapping          actions
  r.add<MainController>      ("/");
  r.add<SearchController>    ("/search");
  r.add<LoginController>     ("/login");
  r.add<OidcController>      ("/oidc",             "get:Connect",  {{"Connect", &OidcController::Connect}});
  r.add<OidcController>      ("/oidc-callback",    "*:Callback",   {{"Callback", &OidcController::Callback}});
  r.add<OidcController>      ("/logout",           "get:LogoutPage", {{"LogoutPage", &OidcController::LogoutPage}});
  r.add<OidcController>      ("/logout",           "post:Logout",  {{"Logout", &OidcController::Logout}})
      = {.refuse_cross_site = true};
  r.add<UserController>      ("/user");
  r.add<WorkflowController>  ("/workflow");
  r.add<WorkflowController>  ("/workflow/open",    "*:Open",       {{"Open", &WorkflowController::Open}});
  r.add<WorkflowController>  ("/workflow/save",    "*:Save",       {{"Save", &WorkflowController::Save}})
      = {.body_limit = site.WorkflowSaveLimit, .refuse_cross_site = true};
  r.add<WorkflowController>  ("/workflow/export",  "*:Export",     {{"Export", &WorkflowController::Export}});
  r.add<WorkflowController>  ("/workflow/graph",   "get:Graph",    {{"Graph", &WorkflowController::Graph}})
      = {.refuse_cross_site = true};
  r.add<ScheduleController>  ("/schedule");
  r.add<MapController>       ("/map");
  r.add<DatacenterController>("/datacenter");

  r.mount<DetailsController>  ("/details",   DetailsController::Declarations());
  r.mount<WorkspaceController>("/workspace", WorkspaceController::Declarations());

  r.add<PartnerController>   ("/partner");
  r.add<ItemController>      ("/item");
  r.add<ItemController>      ("/item/add",         "*:Add",        {{"Add", &ItemController::Add}});

  r.mount<ApiController>      ("/api/v1",    ApiController::Declarations());
  r.mount<SitemapController>  ("/",          SitemapController::Declarations());
}

}  // namespace routers
