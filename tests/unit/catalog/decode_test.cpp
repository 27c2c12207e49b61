/*
 * Checks how decode picks the JSON or the XML reader from a Content-Type value, by giving each
 * value a JSON body and an XML body and seeing which of them fills the record.
 */
#include "api-client/zu-catalog/decode.hpp"

#include <gtest/gtest.h>

#include <string>

#include "api-client/zu-catalog/model_data_model.hpp"

namespace swagger {
namespace {

// For the error cases the text must match the message exactly.
struct ContentTypeCase {
  const char* content_type;
  const char* expect;  // "json", "xml" or the error text
};

// The table pins down that parameters after the type do not matter, that letter case does, and
// that XML wins when both types are named, in either order. Related types such as text/xml or
// application/problem+json are refused.
TEST(Decode, ChoosesTheReaderByContentType) {
  const ContentTypeCase cases[] = {
      {"application/json", "json"},
      {"application/json; charset=utf-8", "json"},
      {"application/xml", "xml"},
      {"application/xml; charset=utf-8", "xml"},
      {"application/xml, application/json", "xml"},
      {"application/json, application/xml", "xml"},
      {"text/json", "undefined response type"},
      {"Application/JSON", "undefined response type"},
      {"application/problem+json", "undefined response type"},
      {"text/xml", "undefined response type"},
      {"", "undefined response type"},
  };
  // Each body only decodes with its own reader, so the outcome shows which one ran.
  for (const ContentTypeCase& c : cases) {
    const std::string expect = c.expect;
    ModelsDataModel from_json;
    const Error json_err = decode(from_json, R"({"ID": "j"})", c.content_type);
    ModelsDataModel from_xml;
    const Error xml_err = decode(from_xml, "<m><ID>x</ID></m>", c.content_type);
    if (expect == "json") {
      EXPECT_FALSE(json_err) << c.content_type;
      EXPECT_EQ(from_json.ID, "j") << c.content_type;
      EXPECT_TRUE(xml_err) << c.content_type;
    } else if (expect == "xml") {
      EXPECT_FALSE(xml_err) << c.content_type;
      EXPECT_EQ(from_xml.ID, "x") << c.content_type;
      EXPECT_TRUE(json_err) << c.content_type;
    } else {
      // Both bodies must give the same error, since no reader is chosen and the body is not what
      // fails.
      EXPECT_EQ(json_err.Error(), expect) << c.content_type;
      EXPECT_EQ(xml_err.Error(), expect) << c.content_type;
      EXPECT_EQ(from_json.ID, "");
    }
  }
}

}  // namespace
}  // namespace swagger
