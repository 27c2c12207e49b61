// Which RDF form an Accept header asks for before HTML.
#include <gtest/gtest.h>

#include "controllers/dcat.hpp"

namespace {

// A type without q counts as 1, and a tie with HTML goes to RDF: "text/turtle, text/html" gives
// ttl, while turtle at 0.5 loses to HTML at 1. Wildcards alone ask for no RDF form, and q=0
// refuses one.
TEST(RdfFormAsked, AnRdfTypeWinsOnlyWhenPreferredToHtml) {
  struct Case {
    std::string_view accept;
    std::string_view suffix;  // empty: HTML
  };
  const Case cases[] = {
      {"text/turtle", "ttl"},
      {"application/ld+json", "jsonld"},
      {"application/rdf+xml", "rdf"},
      {"text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8", ""},
      {"text/turtle;q=0.5, text/html", ""},
      {"text/html;q=0.5, text/turtle", "ttl"},
      {"application/rdf+xml;q=0.9, text/html;q=0.5", "rdf"},
      {"text/turtle;q=0.4, application/ld+json;q=0.8", "jsonld"},
      {"text/*, text/turtle", "ttl"},
      {"*/*", ""},
      {"", ""},
      {"text/turtle;q=0", ""},
      {"TEXT/TURTLE", "ttl"},
      {"application/*", ""},
      {"text/turtle, text/html", "ttl"},
  };
  for (const auto& c : cases) {
    const auto* form = controllers::RdfFormAsked(c.accept);
    // A null form means HTML, which the table writes as an empty suffix.
    EXPECT_EQ(form ? form->suffix : "", c.suffix) << c.accept;
  }
}

}  // namespace
