// The RDF forms written back through parsers: Serd's own reader for Turtle, pugixml for RDF/XML,
// Boost.JSON for JSON-LD; texts that need escaping come back as they went in.
#include "pages/rdf_graph.hpp"

#include <gtest/gtest.h>
#include <serd/serd.h>

#include <boost/json/parse.hpp>
#include <pugixml.hpp>

namespace {

using namespace pages;

// Holds what each form has to escape: quotes, a backslash, line breaks and a run of three quotes
// for Turtle and JSON, "<" and "&" for XML, and characters of several bytes.
const std::string kTricky = "Quotes \" ' \\ back, <tags> & \"\"\" three\nlines\tand é ∑";

// One subject with a literal and an IRI as objects, so each writer has to tell the two apart. The
// "&" in the IRI needs escaping in an XML attribute, and its "%20" must not be decoded on the way.
RdfGraph Example() {
  RdfGraph g({{"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
              {"dct", "http://purl.org/dc/terms/"}});
  g.Add(Iri("https://x.example/a"), "dct:title", Literal(kTricky));
  g.Add(Iri("https://x.example/a"), "dct:relation", Iri("https://x.example/b?c=1&d=%20"));
  return g;
}

// The literal objects Serd reads from a Turtle text.
std::vector<std::string> TurtleLiterals(const std::string& text) {
  std::vector<std::string> out;
  // Serd takes a plain C function pointer, so the lambda captures nothing and reaches the result
  // through the handle, which is the &out given to serd_reader_new.
  auto on_statement = [](void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*,
                         const SerdNode*, const SerdNode* object, const SerdNode*,
                         const SerdNode*) -> SerdStatus {
    // The IRI object of dct:relation is passed over here, which is why the test expects one text
    // from two statements.
    if (object->type == SERD_LITERAL)
      static_cast<std::vector<std::string>*>(handle)->emplace_back(
          reinterpret_cast<const char*>(object->buf), object->n_bytes);
    return SERD_SUCCESS;
  };
  SerdReader* reader =
      serd_reader_new(SERD_TURTLE, &out, nullptr, nullptr, nullptr, on_statement, nullptr);
  const SerdStatus status =
      serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(text.c_str()));
  // The status is kept and the reader freed before the check, so a text that fails to parse frees
  // it too.
  serd_reader_free(reader);
  EXPECT_EQ(status, SERD_SUCCESS) << text;
  return out;
}

TEST(RdfGraph, EveryFormCarriesTheTextsUnchanged) {
  const auto g = Example();
  EXPECT_EQ(TurtleLiterals(WriteTurtle(g)), std::vector<std::string>{kTricky});

  pugi::xml_document xml;
  const std::string rdfxml = WriteRdfXml(g);
  ASSERT_TRUE(xml.load_string(rdfxml.c_str())) << rdfxml;
  const auto description = xml.child("rdf:RDF").child("rdf:Description");
  // A child or attribute that pugixml can't find reads as an empty string, so a missing element
  // fails these comparisons instead of crashing.
  EXPECT_STREQ(description.attribute("rdf:about").value(), "https://x.example/a");
  EXPECT_EQ(std::string(description.child("dct:title").text().get()), kTricky);
  EXPECT_STREQ(description.child("dct:relation").attribute("rdf:resource").value(),
               "https://x.example/b?c=1&d=%20");

  const auto ld = boost::json::parse(WriteJsonLd(g));
  const auto& node = ld.at("@graph").at(0);
  EXPECT_EQ(node.at("@id"), "https://x.example/a");
  // The key is the full IRI: the prefix "dct" is expanded in this form, unlike in the XML element
  // names above. A missing key makes at() throw, which fails the test.
  EXPECT_EQ(node.at("http://purl.org/dc/terms/title").at(0).at("@value").as_string(), kTricky);
}

TEST(RdfGraph, TextsLoseOnlyWhatXmlCannotCarry) {
  // The literal is split because "\x01b" would be read as one hex escape. The length is given
  // because a zero byte would otherwise end the text; 13 covers the twelve characters and the
  // literal's closing zero, which has to go like the zero after "b". Tab, carriage return and line
  // feed stay.
  EXPECT_EQ(Literal(std::string("a\x01"
                                "b\0c\x1f"
                                "d\te\r\nf",
                                13))
                .text,
            "abcd\te\r\nf");
}

// A scheme must come first and start with a letter, but "//" need not follow it, as mailto and urn
// show. Blanks, control characters, quotes, angle brackets, braces and backslashes make the text
// unwritable wherever they stand after it.
TEST(RdfGraph, OnlyAbsoluteIrisWithoutForbiddenCharactersAreWritable) {
  struct Case {
    std::string_view text;
    bool writable;
  };
  const Case cases[] = {
      {"https://x.example/a?b=c#d", true},
      {"s3://bucket/key", true},
      {"mailto:someone@example.org", true},
      {"urn:isbn:123", true},
      {"relative/path", false},
      {"//host/path", false},
      {":no-scheme", false},
      {"1http://x", false},
      {"https://x.example/a b", false},
      {"https://x.example/<a>", false},
      {"https://x.example/\"q\"", false},
      {"https://x.example/{a}", false},
      {"https://x.example/a\\b", false},
      {"https://x.example/\x01", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWritableIri(c.text), c.writable) << c.text;
}

}  // namespace
