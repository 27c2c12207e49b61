// The base of the portal's controllers: a page controller that reaches the portal's services,
// handed to it by the router when it is made.
#pragma once

#include "controllers/page_language_of.hpp"
#include "platform/web/controller.hpp"
#include "portal/services.hpp"

namespace controllers {

class PortalController : public platform::web::controller {
 public:
  using services_type = portal::Services;
  explicit PortalController(portal::Services& services) : services_(services) {}

 protected:
  portal::Services& services() const { return services_; }
  const pages::PageLanguage& Language() const { return PageLanguageOf(*this, services_); }
  // The context of this page's catalog calls: all of them together end by zu-catalog-timeout
  // after the request arrived, and they carry the request's trace.
  swagger::Context CatalogContext() const {
    return swagger::Background()
        .WithValue(swagger::ContextDeadline, arrived() + services_.Config.ZuCatalogTimeout)
        .WithValue(swagger::ContextTraceparent, trace_parent());
  }

 private:
  portal::Services& services_;
};

}  // namespace controllers
