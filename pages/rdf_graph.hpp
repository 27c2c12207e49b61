// A small RDF graph as the portal builds it (IRIs, blank nodes and literals in triples), and
// its three forms: Turtle (written by Serd), JSON-LD (Boost.JSON) and RDF/XML (pugixml). Every
// predicate and class lies in one of the graph's prefixes, which RDF/XML needs to name it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pages {

struct RdfTerm {
  enum class Kind { Iri, Blank, Literal };
  Kind kind = Kind::Iri;
  std::string text;      // the IRI, the blank node's label, or the literal's text
  std::string datatype;  // a literal's datatype IRI; empty for a plain string
};

RdfTerm Iri(std::string iri);
RdfTerm Blank(std::string label);
// A plain string; characters XML cannot carry (controls other than tab and line breaks) are
// dropped, so that every form holds the same text.
RdfTerm Literal(std::string_view text);
RdfTerm TypedLiteral(std::string text, std::string datatype);

struct RdfTriple {
  RdfTerm subject, predicate, object;
};

class RdfGraph {
 public:
  // prefixes: (name, namespace IRI), e.g. ("dcat", "http://www.w3.org/ns/dcat#").
  explicit RdfGraph(std::vector<std::pair<std::string, std::string>> prefixes);

  // A predicate or class written with a prefix: Add(s, "dct:title", Literal("x")).
  void Add(const RdfTerm& subject, std::string_view predicate, RdfTerm object);
  // The IRI of a prefixed name.
  std::string Expand(std::string_view prefixed) const;

  const std::vector<RdfTriple>& Triples() const { return triples_; }
  const std::vector<std::pair<std::string, std::string>>& Prefixes() const { return prefixes_; }

 private:
  std::vector<std::pair<std::string, std::string>> prefixes_;
  std::vector<RdfTriple> triples_;
};

// The forms, each a whole document; an empty text when Serd fails, which it does only on
// terms the graph cannot hold.
std::string WriteTurtle(const RdfGraph& graph);
std::string WriteJsonLd(const RdfGraph& graph);
std::string WriteRdfXml(const RdfGraph& graph);

// An IRI safe to write in any of the forms: true when text is an absolute IRI (a scheme, then
// no spaces, controls or the characters <>"{}|^`\).
bool IsWritableIri(std::string_view text);

}  // namespace pages
