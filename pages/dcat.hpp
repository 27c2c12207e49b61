// The catalog's data sets in DCAT-AP 3: a dcat:Catalog published by the portal's operator with
// one page of its dcat:Datasets, each with its dcat:Distribution, and the page's place among
// the others as a Hydra partial collection view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api-client/zu-catalog/model_data_model.hpp"
#include "pages/rdf_graph.hpp"

namespace pages {

// Who publishes the catalog and where.
struct DcatPublisher {
  std::string portal;  // the portal's address, without a final slash
  std::string operator_name;
  std::string email;  // the contact point's
};

// The IRIs the graph gives the catalog and a data set.
std::string CatalogIri(const DcatPublisher& publisher);
std::string DatasetIri(const DcatPublisher& publisher, const std::string& id);

// Where a page of the catalog lies among the others: the addresses of this page and of the
// first, previous, next and last (previous and next empty where there is none), and how many
// data sets all the pages hold.
struct DcatPage {
  std::string self, first, previous, next, last;
  std::size_t total = 0;
};

RdfGraph CatalogGraph(const DcatPublisher& publisher,
                      const std::vector<const swagger::ModelsDataModel*>& datasets,
                      const DcatPage& page);

// One data set alone, with its publisher and contact point: what its page answers in RDF.
RdfGraph DatasetGraph(const DcatPublisher& publisher, const swagger::ModelsDataModel& data);

}  // namespace pages
