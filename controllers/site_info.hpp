// The two fixed texts that most pages show: the web site and the contact address.
#pragma once

#include "models/config.hpp"
#include "platform/web/controller.hpp"

namespace controllers {

inline void SetSiteInfo(platform::web::controller& c) {
  const auto& site = models::GetPortalSettings();
  c.data()["Website"] = site.Website;
  c.data()["Email"] = site.Email;
}

}  // namespace controllers
