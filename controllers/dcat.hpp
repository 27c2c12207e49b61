// The catalog's data sets in DCAT-AP for harvesters: /catalog.ttl, /catalog.jsonld and
// /catalog.rdf, the same graph in Turtle, JSON-LD and RDF/XML, in pages of kDcatPageSize data
// sets (?page=n; a page past the end is the last), from the catalog's answer to the empty word.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "controllers/portal_controller.hpp"
#include "pages/dcat.hpp"
#include "platform/web/router.hpp"

namespace controllers {

namespace asio = boost::asio;

inline constexpr std::size_t kDcatPageSize = 1000;

// A form of the graph: its file suffix and media type.
struct RdfForm {
  std::string_view suffix;
  std::string_view media_type;
  std::string (*write)(const pages::RdfGraph&);
};
// The form an Accept header names at least as much as HTML (a range such as */* counts for HTML
// only); null when it prefers HTML or names none.
const RdfForm* RdfFormAsked(std::string_view accept);

// Writes graph in form as the answer.
void AnswerRdf(platform::web::controller& c, const RdfForm& form, const pages::RdfGraph& graph);

pages::DcatPublisher PublisherOf(const models::PortalSettings& site);

class DcatController : public PortalController {
 public:
  using PortalController::PortalController;
  static constexpr std::string_view controller_name = "DcatController";
  asio::awaitable<void> GetCatalog(const RdfForm& form);

  // Routes relative to the site's root.
  static std::vector<platform::web::declared_route<DcatController>> Declarations();
};

}  // namespace controllers
