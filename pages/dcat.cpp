/*
 * Describes the catalog and its data sets as RDF triples, which the writers of rdf_graph turn into
 * text. CatalogGraph adds the catalog, its place among the pages and the publisher, then each data
 * set of the page; DatasetGraph adds one data set and the publisher. The parts refer to each other
 * only by IRI, and these IRIs are all built from the portal's address, so an IRI must come out the
 * same wherever it is written. Texts from a record become IRIs only after a check, and are
 * literals or escaped path segments otherwise.
 */
#include "pages/dcat.hpp"

#include "models/resource_kinds.hpp"
#include "pages/file_formats.hpp"
#include "pages/record_format.hpp"

namespace pages {

namespace {

// Each prefix used in this namespace's Add and Expand calls must be listed here, because Expand
// throws on an unknown one. Each graph takes its own copy.
const std::vector<std::pair<std::string, std::string>>& Prefixes() {
  static const std::vector<std::pair<std::string, std::string>> prefixes{
      {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
      {"dcat", "http://www.w3.org/ns/dcat#"},
      {"dct", "http://purl.org/dc/terms/"},
      {"foaf", "http://xmlns.com/foaf/0.1/"},
      {"vcard", "http://www.w3.org/2006/vcard/ns#"},
      {"hydra", "http://www.w3.org/ns/hydra/core#"},
      {"xsd", "http://www.w3.org/2001/XMLSchema#"},
  };
  return prefixes;
}

// AddPublisher describes the node with this IRI, while the catalog and the data sets point to it.
// The portal has no final slash, hence the one here.
std::string PublisherIri(const DcatPublisher& p) { return p.portal + "/#publisher"; }

// The publisher and the contact point, which every data set shares.
void AddPublisher(RdfGraph& g, const DcatPublisher& p) {
  const RdfTerm publisher = Iri(PublisherIri(p));
  g.Add(publisher, "rdf:type", Iri(g.Expand("foaf:Agent")));
  g.Add(publisher, "foaf:name", Literal(p.operator_name));
  const RdfTerm contact = Iri(p.portal + "/#contact");
  g.Add(contact, "rdf:type", Iri(g.Expand("vcard:Kind")));
  // The contact point carries both the general vCard class and the specific one, so a reader finds
  // either without knowing how the two are related.
  g.Add(contact, "rdf:type", Iri(g.Expand("vcard:Organization")));
  g.Add(contact, "vcard:fn", Literal(p.operator_name));
  // The scheme always passes the check, so the characters of the email decide. A space or an angle
  // bracket in it leaves the triple out.
  if (IsWritableIri("mailto:" + p.email))
    g.Add(contact, "vcard:hasEmail", Iri("mailto:" + p.email));
}

// Points subject's predicate to a document (a landing page, a home page), typed as DCAT-AP asks.
void AddDocument(RdfGraph& g, const RdfTerm& subject, std::string_view predicate,
                 const std::string& address) {
  // The second triple has the address as its subject. WriteRdfXml therefore opens a new
  // description for whatever is added about the first subject afterwards.
  g.Add(subject, predicate, Iri(address));
  g.Add(Iri(address), "rdf:type", Iri(g.Expand("foaf:Document")));
}

// Adds the data set and its one distribution. The publisher and contact point are only referred to
// here, so the caller must also run AddPublisher.
void AddDataset(RdfGraph& g, const DcatPublisher& p, const swagger::ModelsDataModel& data) {
  const std::string page_address = p.portal + models::DetailsPath("data", data.ID);
  const RdfTerm dataset = Iri(DatasetIri(p, data.ID));
  g.Add(dataset, "rdf:type", Iri(g.Expand("dcat:Dataset")));
  g.Add(dataset, "dct:identifier", Literal(data.ID));
  g.Add(dataset, "dct:title", Literal(data.Name.empty() ? data.ID : data.Name));
  // Takes the first text that is not empty, ending with the ID. A record with the name "Rivers"
  // and no descriptions is described as "Rivers". The reference binds to a member of data, so
  // nothing is copied.
  const std::string& about = !data.Description.empty()        ? data.Description
                             : !data.ShortDescription.empty() ? data.ShortDescription
                             : data.Name.empty()              ? data.ID
                                                              : data.Name;
  g.Add(dataset, "dct:description", Literal(about));
  g.Add(dataset, "dct:publisher", Iri(PublisherIri(p)));
  // Must match the contact IRI in AddPublisher, or the data set points to a node that the graph
  // does not describe.
  g.Add(dataset, "dcat:contactPoint", Iri(p.portal + "/#contact"));
  // This fixed keyword is there even when the record has neither a type nor protocols. The other
  // keywords are skipped when empty.
  g.Add(dataset, "dcat:keyword", Literal("data set"));
  if (!data.Dtype.empty()) g.Add(dataset, "dcat:keyword", Literal(data.Dtype));
  for (const auto& protocol : data.Protocol)
    if (!protocol.empty()) g.Add(dataset, "dcat:keyword", Literal(protocol));
  AddDocument(g, dataset, "dcat:landingPage", page_address);

  // Reached at its location where that is an address, else through its page.
  const RdfTerm distribution = Iri(DatasetIri(p, data.ID) + "-distribution");
  g.Add(dataset, "dcat:distribution", distribution);
  g.Add(distribution, "rdf:type", Iri(g.Expand("dcat:Distribution")));
  const bool located = IsWritableIri(data.Location);
  g.Add(distribution, "dcat:accessURL", Iri(located ? data.Location : page_address));
  if (located && IsWebLink(data.Location))
    g.Add(distribution, "dcat:downloadURL", Iri(data.Location));
  // A type word that the table does not know adds neither a format nor a media type.
  if (const FileFormat* format = FindFileFormat(data.Dtype)) {
    // Some formats, such as "hdf5", have no EU code; for them only the media type is written.
    if (!format->eu_code.empty()) {
      const RdfTerm type = Iri(EuFileTypeIri(*format));
      g.Add(distribution, "dct:format", type);
      g.Add(type, "rdf:type", Iri(g.Expand("dct:MediaTypeOrExtent")));
    }
    const RdfTerm media =
        Iri("http://www.iana.org/assignments/media-types/" + std::string(format->media_type));
    g.Add(distribution, "dcat:mediaType", media);
    g.Add(media, "rdf:type", Iri(g.Expand("dct:MediaType")));
  }
}

}  // namespace

std::string CatalogIri(const DcatPublisher& p) { return p.portal + "/catalog"; }

// The fragment keeps the data set apart from the page that shows it: for the ID "x1" the page is
// /details/data/x1 and the data set /details/data/x1#dataset.
std::string DatasetIri(const DcatPublisher& p, const std::string& id) {
  return p.portal + models::DetailsPath("data", id) + "#dataset";
}

// The pointers in datasets must not be null and are read only during the call, since the graph
// holds copies of the texts. In page, self, first and last must be filled.
RdfGraph CatalogGraph(const DcatPublisher& p,
                      const std::vector<const swagger::ModelsDataModel*>& datasets,
                      const DcatPage& page) {
  RdfGraph g(Prefixes());
  const RdfTerm catalog = Iri(CatalogIri(p));
  g.Add(catalog, "rdf:type", Iri(g.Expand("dcat:Catalog")));
  g.Add(catalog, "dct:title", Literal("zuscout"));
  g.Add(catalog, "dct:description",
        Literal("The data sets of the zuscout resource catalog, with the computing units, storage "
                "offers and datacenters that work with them."));
  g.Add(catalog, "dct:publisher", Iri(PublisherIri(p)));
  // The portal writes its descriptions in English.
  const RdfTerm english = Iri("http://publications.europa.eu/resource/authority/language/ENG");
  g.Add(catalog, "dct:language", english);
  // The catalog lists the data sets of this page here; their own descriptions follow at the end.
  for (const auto* data : datasets) g.Add(catalog, "dcat:dataset", Iri(DatasetIri(p, data->ID)));
  // Harvesters follow the pages of a large catalog.
  g.Add(catalog, "rdf:type", Iri(g.Expand("hydra:Collection")));
  // Counts the data sets of all pages, not those in this graph: with 50 on this page out of 120,
  // the value is "120".
  g.Add(catalog, "hydra:totalItems",
        TypedLiteral(std::to_string(page.total), g.Expand("xsd:nonNegativeInteger")));
  // The catalog's IRI is the same on every page. What belongs to one page hangs on the view, whose
  // IRI is that page's own address.
  const RdfTerm view = Iri(page.self);
  g.Add(catalog, "hydra:view", view);
  g.Add(view, "rdf:type", Iri(g.Expand("hydra:PartialCollectionView")));
  g.Add(view, "hydra:first", Iri(page.first));
  if (!page.previous.empty()) g.Add(view, "hydra:previous", Iri(page.previous));
  if (!page.next.empty()) g.Add(view, "hydra:next", Iri(page.next));
  g.Add(view, "hydra:last", Iri(page.last));
  AddDocument(g, catalog, "foaf:homepage", p.portal + "/");
  g.Add(english, "rdf:type", Iri(g.Expand("dct:LinguisticSystem")));
  AddPublisher(g, p);
  for (const auto* data : datasets) AddDataset(g, p, *data);
  return g;
}

// Leaves out the catalog node, but adds the publisher and contact point, which the data set refers
// to by IRI.
RdfGraph DatasetGraph(const DcatPublisher& p, const swagger::ModelsDataModel& data) {
  RdfGraph g(Prefixes());
  AddDataset(g, p, data);
  AddPublisher(g, p);
  return g;
}

}  // namespace pages
