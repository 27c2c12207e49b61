/*
 * Holds triples in the order they were added and writes them as Turtle, JSON-LD or RDF/XML. The
 * graph's prefixes serve both ways: Add expands a prefixed predicate to its full IRI, and the
 * writers use the same list to declare or shorten names. Literal and IsWritableIri deal with text
 * from outside before it enters a term, since the graph itself checks no term. Order matters to
 * the writers, as JSON-LD lists subjects by first appearance and RDF/XML starts a description
 * whenever the subject changes.
 */
#include "pages/rdf_graph.hpp"

#include <serd/serd.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace pages {

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// XML 1.0 allows no other control characters below 0x20, not even escaped. The argument is
// unsigned so that the bytes of UTF-8 sequences, all 0x80 or above, pass.
bool XmlCharacter(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

// The prefix and local name of an IRI in one of the graph's namespaces.
std::pair<std::string, std::string> Split(const RdfGraph& graph, const std::string& iri) {
  // The first namespace in list order that starts the IRI wins. Predicates entered through Add
  // always match one, because Expand built them from this list.
  for (const auto& [name, space] : graph.Prefixes())
    if (iri.starts_with(space)) return {name, iri.substr(space.size())};
  throw std::logic_error("no prefix for " + iri);
}

// The node points into the term's text without copying it, so the term must stay alive and
// unchanged while the node is in use.
SerdNode NodeOf(const RdfTerm& term) {
  const auto* text = reinterpret_cast<const uint8_t*>(term.text.c_str());
  switch (term.kind) {
    case RdfTerm::Kind::Iri:
      return serd_node_from_string(SERD_URI, text);
    case RdfTerm::Kind::Blank:
      return serd_node_from_string(SERD_BLANK, text);
    case RdfTerm::Kind::Literal:
      return serd_node_from_string(SERD_LITERAL, text);
  }
  return SERD_NODE_NULL;
}

// Serd calls this with each piece of output. It must return the full length, as a smaller count
// would be taken for a failed write.
size_t Append(const void* bytes, size_t length, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), length);
  return length;
}

}  // namespace

// Takes the text as it stands. Text from a record needs IsWritableIri first, as AddDataset does
// with the location.
RdfTerm Iri(std::string iri) { return {RdfTerm::Kind::Iri, std::move(iri), {}}; }
// The label comes without "_:", which the JSON-LD writer puts in front itself.
RdfTerm Blank(std::string label) { return {RdfTerm::Kind::Blank, std::move(label), {}}; }
// Drops the control characters that XML cannot carry, so one graph can be written in all three
// formats: "a", byte 0x01, "b" becomes "ab".
RdfTerm Literal(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (XmlCharacter(static_cast<unsigned char>(c))) kept += c;
  return {RdfTerm::Kind::Literal, std::move(kept), {}};
}
// The datatype is a full IRI, so callers expand a prefixed name first. The text is not filtered as
// in Literal.
RdfTerm TypedLiteral(std::string text, std::string datatype) {
  return {RdfTerm::Kind::Literal, std::move(text), std::move(datatype)};
}

// Accepts only absolute IRIs: "mailto:x" passes, while "files/a.csv" fails for want of a scheme
// and "1a:b" because a scheme must start with a letter.
bool IsWritableIri(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
      return false;
  }
  // Refuses spaces, control characters and the characters that Turtle forbids between angle
  // brackets. Bytes of non-ASCII characters pass.
  for (unsigned char c : text)
    if (c <= 0x20 ||
        std::string_view("<>\"{}|^`\\").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

RdfGraph::RdfGraph(std::vector<std::pair<std::string, std::string>> prefixes)
    : prefixes_(std::move(prefixes)) {}

// With dct in the list, "dct:title" becomes that namespace followed by "title". An unknown prefix
// throws, so a mistyped name stops the page instead of reaching the output.
std::string RdfGraph::Expand(std::string_view prefixed) const {
  const auto colon = prefixed.find(':');
  for (const auto& [name, space] : prefixes_)
    if (prefixed.substr(0, colon) == name) return space + std::string(prefixed.substr(colon + 1));
  throw std::logic_error("unknown prefix in " + std::string(prefixed));
}

// Only the predicate is expanded here; subject and object must already hold full IRIs. Triples are
// kept in call order and repeats are not merged.
void RdfGraph::Add(const RdfTerm& subject, std::string_view predicate, RdfTerm object) {
  triples_.push_back({subject, Iri(Expand(predicate)), std::move(object)});
}

std::string WriteTurtle(const RdfGraph& graph) {
  std::string out;
  SerdEnv* env = serd_env_new(nullptr);
  SerdWriter* writer = serd_writer_new(
      SERD_TURTLE,
      static_cast<SerdStyle>(SERD_STYLE_ABBREVIATED | SERD_STYLE_CURIED | SERD_STYLE_ASCII), env,
      nullptr, Append, &out);
  // After the first failure ok stops all further Serd calls in the loops, yet control still
  // reaches the two frees below.
  bool ok = true;
  for (const auto& [name, space] : graph.Prefixes()) {
    const SerdNode n =
        serd_node_from_string(SERD_LITERAL, reinterpret_cast<const uint8_t*>(name.c_str()));
    const SerdNode s =
        serd_node_from_string(SERD_URI, reinterpret_cast<const uint8_t*>(space.c_str()));
    ok = ok && serd_env_set_prefix(env, &n, &s) == SERD_SUCCESS &&
         serd_writer_set_prefix(writer, &n, &s) == SERD_SUCCESS;
  }
  for (const auto& t : graph.Triples()) {
    const SerdNode s = NodeOf(t.subject), p = NodeOf(t.predicate), o = NodeOf(t.object);
    // Without a datatype the node stays null, and its null buf makes the call below pass no
    // datatype at all.
    const SerdNode type =
        t.object.datatype.empty()
            ? SERD_NODE_NULL
            : serd_node_from_string(SERD_URI,
                                    reinterpret_cast<const uint8_t*>(t.object.datatype.c_str()));
    ok = ok && serd_writer_write_statement(writer, 0, nullptr, &s, &p, &o,
                                           type.buf ? &type : nullptr, nullptr) == SERD_SUCCESS;
  }
  // Finishing closes the statement that the abbreviated style keeps open, so it must come before
  // out is used. The writer is freed before the environment it works with.
  ok = ok && serd_writer_finish(writer) == SERD_SUCCESS;
  serd_writer_free(writer);
  serd_env_free(env);
  // Failure is reported as an empty string, and text written up to then is dropped.
  return ok ? out : std::string();
}

std::string WriteJsonLd(const RdfGraph& graph) {
  boost::json::object context;
  for (const auto& [name, space] : graph.Prefixes()) context[name] = space;
  // One node object per subject, in the order subjects first appear.
  std::vector<std::string> order;
  // The map sorts by identifier, so order remembers separately when each subject first appeared.
  std::map<std::string, boost::json::object> nodes;
  const std::string type = std::string(kRdf) + "type";
  for (const auto& t : graph.Triples()) {
    // The "_:" marks a blank node in JSON-LD and keeps its label from falling together with an IRI
    // of the same text.
    const std::string id =
        t.subject.kind == RdfTerm::Kind::Blank ? "_:" + t.subject.text : t.subject.text;
    auto [at, fresh] = nodes.try_emplace(id, boost::json::object{{"@id", id}});
    if (fresh) order.push_back(id);
    boost::json::object& node = at->second;
    // JSON-LD has its own key for types, which takes plain IRIs instead of objects with an @id.
    if (t.predicate.text == type && t.object.kind == RdfTerm::Kind::Iri) {
      auto& types = node["@type"];
      if (!types.is_array()) types.emplace_array();
      types.as_array().emplace_back(t.object.text);
      continue;
    }
    boost::json::object object;
    switch (t.object.kind) {
      case RdfTerm::Kind::Iri:
        object["@id"] = t.object.text;
        break;
      case RdfTerm::Kind::Blank:
        object["@id"] = "_:" + t.object.text;
        break;
      case RdfTerm::Kind::Literal:
        // Values stay strings even when they are numbers: a total of 120 is written as "120", with
        // the datatype beside it.
        object["@value"] = t.object.text;
        if (!t.object.datatype.empty()) object["@type"] = t.object.datatype;
        break;
    }
    // Always an array, even for one value, so that a repeated predicate such as dcat:keyword adds
    // to the earlier values.
    auto& values = node[t.predicate.text];
    if (!values.is_array()) values.emplace_array();
    values.as_array().push_back(std::move(object));
  }
  boost::json::array all;
  // Each identifier stands in order just once, so no node is moved from twice.
  for (const auto& id : order) all.push_back(std::move(nodes[id]));
  return boost::json::serialize(boost::json::object{{"@context", context}, {"@graph", all}});
}

std::string WriteRdfXml(const RdfGraph& graph) {
  pugi::xml_document doc;
  auto root = doc.append_child("rdf:RDF");
  root.append_attribute("xmlns:rdf") = std::string(kRdf).c_str();
  // rdf is declared above in any case, because the element names written here need it. Declaring
  // it again would repeat an attribute, which XML forbids.
  for (const auto& [name, space] : graph.Prefixes())
    if (name != "rdf") root.append_attribute(("xmlns:" + name).c_str()) = space.c_str();
  // One description per run of triples about the same subject.
  pugi::xml_node description;
  // Points into the graph's own triples, which do not change while this runs.
  const RdfTerm* subject = nullptr;
  for (const auto& t : graph.Triples()) {
    // Subjects A, A, B, A give three descriptions, two of them about A. RDF readers join them by
    // their identifier.
    if (!subject || subject->kind != t.subject.kind || subject->text != t.subject.text) {
      description = root.append_child("rdf:Description");
      description.append_attribute(t.subject.kind == RdfTerm::Kind::Blank ? "rdf:nodeID"
                                                                          : "rdf:about") =
          t.subject.text.c_str();
      subject = &t.subject;
    }
    // RDF/XML writes a predicate as an element name, which cannot be a full IRI, hence the split
    // into prefix and local name.
    const auto [prefix, local] = Split(graph, t.predicate.text);
    auto property = description.append_child((prefix + ":" + local).c_str());
    switch (t.object.kind) {
      case RdfTerm::Kind::Iri:
        property.append_attribute("rdf:resource") = t.object.text.c_str();
        break;
      case RdfTerm::Kind::Blank:
        property.append_attribute("rdf:nodeID") = t.object.text.c_str();
        break;
      case RdfTerm::Kind::Literal:
        if (!t.object.datatype.empty())
          property.append_attribute("rdf:datatype") = t.object.datatype.c_str();
        // Written as character data, in which pugixml escapes markup characters such as "<" and
        // "&".
        property.append_child(pugi::node_pcdata).set_value(t.object.text.c_str());
        break;
    }
  }
  std::ostringstream out;
  // pugixml's own declaration is switched off because the one added below also names the encoding.
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + out.str();
}

}  // namespace pages
