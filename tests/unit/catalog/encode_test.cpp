/*
 * Checks the way out to the catalog: records written as JSON and XML, request bodies of several
 * kinds turned into bytes by setBody, and the content type detected for a body. The JSON tests
 * compare whole texts, so field order and left-out fields count as much as values. The body tests
 * run tables through setBody or detectContentType and compare the exact bytes, type or error text.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <sstream>
#include <string>

#include "api-client/zu-catalog/body.hpp"
#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_execution_requirements_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_workflow.hpp"
#include "api-client/zu-catalog/record_body.hpp"
#include "api-client/zu-catalog/record_json.hpp"
#include "api-client/zu-catalog/record_xml.hpp"

namespace swagger {
namespace {

// Takes any record type that has an encodeJSON overload.
std::string json_of(const auto& v) { return boost::json::serialize(encodeJSON(v)); }

// Default records show which fields are written even when empty or zero, such as cpus and ram; a
// workflow has none and gives {}.
TEST(JsonEncode, WritesAlwaysFieldsAndSetOnesInDeclaredOrder) {
  EXPECT_EQ(json_of(ModelsComputingModel{}), R"({"ID":""})");
  EXPECT_EQ(json_of(ModelsExecutionRequirementsModel{}), R"({"cpus":0,"ram":0})");
  EXPECT_EQ(json_of(ModelsSearchResult{}), R"({"computing":[]})");
  EXPECT_EQ(json_of(ModelsWorkflow{}), R"({})");

  // Type_ is set first but written last: the order comes from the record, not from the
  // assignments. A repository that is present but empty still appears, as {}.
  ModelsComputingModel m;
  m.Type_ = "computing";
  m.ID = "c1";
  m.Dinputs = {"a"};
  m.Price = 5;
  m.Repository = ModelsRepositoryModel{};
  EXPECT_EQ(json_of(m),
            R"({"Dinputs":["a"],"ID":"c1","price":5,"repository":{},"type":"computing"})");

  ModelsWorkflow w;
  w.Data = ModelsDataObject{};
  w.Data->ReferenceID = PrimitiveObjectId{};
  w.Schedules = ModelsWorkflowSchedule{};
  w.Schedules->IsBooked = true;
  EXPECT_EQ(json_of(w), R"({"data":{"referenceID":{}},"schedules":{"isBooked":true}})");
}

// The values are given by position, so this list depends on the order of the record's fields. The
// two encodings are compared as text, and the protocol list once more by itself.
TEST(JsonEncode, DecodingTheEncodingGivesTheRecordBack) {
  ModelsDataModel m{"d1",   "desc", "csv",          "ex",    "loc",
                    "logo", "name", {"http", "s3"}, "short", "data"};
  ModelsDataModel back;
  ASSERT_FALSE(decodeJSON(back, json_of(m)));
  EXPECT_EQ(json_of(back), json_of(m));
  EXPECT_EQ(back.Protocol, m.Protocol);
}

// Unlike JSON, XML keeps zero fields and uses the member names, Cpus rather than cpus.
TEST(XmlEncode, WritesEveryFieldUnderTheRecordName) {
  ModelsExecutionRequirementsModel r;
  r.Cpus = 2;
  r.Parallel = true;
  r.DiskIo = "a<b";
  EXPECT_EQ(encodeXML(r),
            "<ModelsExecutionRequirementsModel><Cpus>2</Cpus><DiskIo>a&lt;b</DiskIo><Gpus>0</Gpus>"
            "<Parallel>true</Parallel><Ram>0</Ram><ScalingModel>0</ScalingModel></"
            "ModelsExecutionRequirementsModel>");
}

// The stream and the referenced string are passed by pointer and must outlive the table. The bytes
// case holds a zero in the middle, so its expected string is built with an explicit length of 3;
// without it the string would end after the b.
TEST(SetBody, CopiesStreamsBytesTextsAndReferences) {
  std::istringstream stream("from a stream");
  const std::string referenced = "referenced";
  const struct {
    Body body;
    std::string expect;
  } cases[] = {
      {Body(&stream), "from a stream"},
      {Body(Bytes{'b', 0, 'y'}), std::string("b\0y", 3)},
      {Body(std::string("text")), "text"},
      {Body(&referenced), "referenced"},
  };
  for (const auto& c : cases) {
    BodyResult r = setBody(c.body, "text/plain");
    EXPECT_FALSE(r.err) << c.expect;
    EXPECT_EQ(r.buffer, c.expect);
  }
}

TEST(SetBody, EncodesRecordsByContentType) {
  ModelsRepositoryModel repo{"", "https://x?a=1&b=<2>"};
  const Body body = recordBody(repo);
  for (const char* type : {"application/json", "text/json; charset=utf-8", "Application/JSON",
                           "x, application/json"}) {
    BodyResult r = setBody(body, type);
    ASSERT_FALSE(r.err) << type;
    EXPECT_EQ(r.buffer, R"({"url":"https://x?a=1\u0026b=\u003c2\u003e"})"
                        "\n")
        << type;
    // The escaped form is still the same JSON.
    EXPECT_EQ(boost::json::parse(r.buffer).at("url").as_string(), "https://x?a=1&b=<2>");
  }
  BodyResult xml = setBody(body, "text/XML");
  ASSERT_FALSE(xml.err);
  EXPECT_EQ(
      xml.buffer,
      "<ModelsRepositoryModel><Credentials></Credentials><Url>https://x?a=1&amp;b=&lt;2&gt;</Url>"
      "</ModelsRepositoryModel>");
}

// An empty body is refused whatever its type, and so is a record whose type is neither JSON nor
// XML. The message repeats the type and ends with a newline, as in "Invalid body type
// text/plain\n".
TEST(SetBody, NothingWrittenIsAnError) {
  const std::string empty;
  const struct {
    Body body;
    const char* type;
  } cases[] = {
      {Body(std::string()), "text/plain"},
      {Body(Bytes{}), "application/octet-stream"},
      {Body(&empty), "application/json"},
      {Body(recordBody(ModelsRepositoryModel{})), "text/plain"},  // neither JSON nor XML
      {Body(recordBody(ModelsRepositoryModel{})), "application/vnd+json"},
  };
  for (const auto& c : cases) {
    BodyResult r = setBody(c.body, c.type);
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err.Error(), std::string("Invalid body type ") + c.type + "\n");
  }
  // Here the type is a known one but a plain JSON value has no XML form, so the error comes with a
  // text of its own.
  BodyResult map_as_xml = setBody(Body(jsonBody(boost::json::object{{"a", 1}})), "application/xml");
  ASSERT_TRUE(map_as_xml.err);
  EXPECT_EQ(map_as_xml.err.Error(), "xml: unsupported type: JSON value");
}

// Records, JSON objects and arrays, and bodies given by pointer count as JSON, whatever a
// referenced text holds. A bare number is plain text. Strings and bytes held directly depend on
// their content: "{}" is still plain text, the %PDF- signature gives a PDF, and control bytes give
// a binary stream.
TEST(DetectContentType, FollowsTheKindOfTheBody) {
  std::istringstream stream("x");
  const std::string text = "x";
  const struct {
    Body body;
    const char* expect;
  } cases[] = {
      {Body(recordBody(ModelsRepositoryModel{})), "application/json; charset=utf-8"},
      {Body(recordBody(std::vector<ModelsRepositoryModel>{})), "application/json; charset=utf-8"},
      {Body(jsonBody(boost::json::object{})), "application/json; charset=utf-8"},
      {Body(jsonBody(boost::json::array{})), "application/json; charset=utf-8"},
      {Body(jsonBody(42)), "text/plain; charset=utf-8"},
      {Body(&text), "application/json; charset=utf-8"},
      {Body(&stream), "application/json; charset=utf-8"},
      {Body(std::string("{}")), "text/plain; charset=utf-8"},
      {Body(Bytes{'%', 'P', 'D', 'F', '-'}), "application/pdf"},
      {Body(Bytes{0x01, 0x02}), "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(detectContentType(c.body), c.expect);
}

}  // namespace
}  // namespace swagger
