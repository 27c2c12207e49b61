/*
 * Checks how JSON answers of the catalog fill the records, above all what happens when the text
 * does not fit them. A member of the wrong type is skipped and reported while the members around
 * it are still read, so many tests look at the error and at the filled fields together. Malformed
 * text, in contrast, leaves the record empty. The inputs go straight to decodeJSON, with no server
 * involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "api-client/zu-catalog/record_json.hpp"

namespace swagger {
namespace {

// Covers strings, lists, integers, a flag and nested records in one text. Doutputs is not in it
// and must stay empty.
TEST(JsonDecode, FillsEveryKindOfField) {
  ModelsComputingModel m;
  const Error err = decodeJSON(m, R"({
    "Dinputs": ["a", "b"], "ID": "c1", "description": "d", "license": "MIT", "logo": "l.png",
    "name": "N", "owner": "O", "price": -7, "short_description": "s", "type": "computing",
    "execution_requirements": {"cpus": 4, "disk_io": "fast", "gpus": 1, "parallel": true,
                               "ram": 16, "scaling_model": 2},
    "repository": {"credentials": "x", "url": "https://git"}})");
  ASSERT_FALSE(err) << err.Error();
  EXPECT_EQ(m.Dinputs, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(m.Doutputs.empty());
  EXPECT_EQ(m.ID, "c1");
  EXPECT_EQ(m.Description, "d");
  EXPECT_EQ(m.License, "MIT");
  EXPECT_EQ(m.Logo, "l.png");
  EXPECT_EQ(m.Name, "N");
  EXPECT_EQ(m.Owner, "O");
  EXPECT_EQ(m.Price, -7);
  EXPECT_EQ(m.ShortDescription, "s");
  EXPECT_EQ(m.Type_, "computing");
  // Nested records are optional; the assertion stops the test before an absent one is
  // dereferenced.
  ASSERT_TRUE(m.ExecutionRequirements);
  EXPECT_EQ(m.ExecutionRequirements->Cpus, 4);
  EXPECT_EQ(m.ExecutionRequirements->DiskIo, "fast");
  EXPECT_EQ(m.ExecutionRequirements->Gpus, 1);
  EXPECT_TRUE(m.ExecutionRequirements->Parallel);
  EXPECT_EQ(m.ExecutionRequirements->Ram, 16);
  EXPECT_EQ(m.ExecutionRequirements->ScalingModel, 2);
  ASSERT_TRUE(m.Repository);
  EXPECT_EQ(m.Repository->Url, "https://git");
}

// The keys ID, name and short_description are found here under other letter cases.
TEST(JsonDecode, KeysMatchExactlyFirstThenIgnoringCase) {
  ModelsDataModel lower;
  ASSERT_FALSE(decodeJSON(lower, R"({"id": "x1", "NAME": "n", "Short_Description": "s"})"));
  EXPECT_EQ(lower.ID, "x1");
  EXPECT_EQ(lower.Name, "n");
  EXPECT_EQ(lower.ShortDescription, "s");

  // Both spellings name the one field; members are read in order, so the last one stays.
  ModelsDataModel both;
  ASSERT_FALSE(decodeJSON(both, R"({"ID": "exact", "id": "folded"})"));
  EXPECT_EQ(both.ID, "folded");
}

// A null is not a type failure: at the top level, for a list, a text, a number or a nested record
// it reads like a missing member, with no error.
TEST(JsonDecode, NullOrMissingMembersLeaveFieldsEmpty) {
  for (const char* text : {R"({"computing": null, "data": null})", R"({})", "null"}) {
    ModelsSearchResult r;
    const Error err = decodeJSON(r, text);
    EXPECT_FALSE(err) << text << ": " << err.Error();
    EXPECT_TRUE(r.Computing.empty()) << text;
    EXPECT_TRUE(r.Data.empty()) << text;
  }
  ModelsComputingModel m;
  ASSERT_FALSE(
      decodeJSON(m, R"({"ID": null, "price": null, "repository": null, "Dinputs": null})"));
  EXPECT_EQ(m.ID, "");
  EXPECT_EQ(m.Price, 0);
  EXPECT_FALSE(m.Repository);
  EXPECT_TRUE(m.Dinputs.empty());
}

// The lists nest two deep here, and a GPU entry without cuda_cores still takes its place in the
// list.
TEST(JsonDecode, ListsKeepOrderAndDecodeTheirRecords) {
  ModelsSearchResult r;
  ASSERT_FALSE(decodeJSON(r, R"({"computing": [{"ID": "c1"}, {"ID": "c2"}],
      "datacenter": [{"ID": "d1", "gpu": [{"model": "A100", "cuda_cores": 6912}, {"model": "T4"}]}],
      "storage": [{"ID": "s1", "encryption": true}]})"));
  ASSERT_EQ(r.Computing.size(), 2u);
  EXPECT_EQ(r.Computing[0].ID, "c1");
  EXPECT_EQ(r.Computing[1].ID, "c2");
  ASSERT_EQ(r.Datacenter.size(), 1u);
  ASSERT_EQ(r.Datacenter[0].Gpu.size(), 2u);
  EXPECT_EQ(r.Datacenter[0].Gpu[0].CudaCores, 6912);
  EXPECT_EQ(r.Datacenter[0].Gpu[1].Model, "T4");
  ASSERT_EQ(r.Storage.size(), 1u);
  EXPECT_TRUE(r.Storage[0].Encryption);
}

// Elements keep their positions: [null, "c", {"ID": "c3"}] gives three records, with only the last
// one filled. The null is no failure, the string is. The 5 in protocol does not fit either, but
// the error names the first failure only, by field and without an index.
TEST(JsonDecode, NullOrUnfitListElementsStayAsEmptyElements) {
  ModelsSearchResult r;
  const Error err = decodeJSON(r, R"({"computing": [null, "c", {"ID": "c3"}],
      "data": [{"protocol": [null, 5, "p"]}]})");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Error(),
            "json: cannot read string into field ModelsSearchResult.computing of type "
            "swagger.ModelsComputingModel");
  ASSERT_EQ(r.Computing.size(), 3u);
  EXPECT_EQ(r.Computing[0].ID, "");
  EXPECT_EQ(r.Computing[1].ID, "");
  EXPECT_EQ(r.Computing[2].ID, "c3");
  ASSERT_EQ(r.Data.size(), 1u);
  EXPECT_EQ(r.Data[0].Protocol, (std::vector<std::string>{"", "", "p"}));
}

// 3000000000 is above 2147483647, the largest 32-bit value, so the same number fits the
// datacenter's field and fails in the storage's. The failed field stays 0, and the name that
// follows it is still read.
TEST(JsonDecode, BookingPriceIs64BitsInDatacentersAnd32InStorages) {
  ModelsDatacenterModel dc;
  ASSERT_FALSE(decodeJSON(dc, R"({"ID": "d", "bookingPrice": 3000000000})"));
  EXPECT_EQ(dc.BookingPrice, 3000000000LL);

  ModelsStorageModel st;
  const Error err = decodeJSON(st, R"({"ID": "s", "bookingPrice": 3000000000, "name": "after"})");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Error(),
            "json: cannot read number 3000000000 into field ModelsStorageModel.bookingPrice of "
            "type int32");
  EXPECT_EQ(st.BookingPrice, 0);
  EXPECT_EQ(st.ID, "s");
  EXPECT_EQ(st.Name, "after");
}

// The price is raw JSON text, pasted into the record as it stands; the value is 0 where it does
// not fit.
struct NumberCase {
  const char* price;
  bool fits;
  std::int32_t value;
};

TEST(JsonDecode, IntegersTakeOnlyWholeNumbersInRange) {
  // Both ends of the 32-bit range are taken and 2147483648, one past the top, is not. 12.0 and 1e2
  // are whole in value but are refused for being written as a fraction and with an exponent. The
  // lowest value is spelled -2147483647 - 1 because 2147483648 is no int literal by itself.
  const NumberCase cases[] = {
      {"12", true, 12},
      {"-12", true, -12},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"12.5", false, 0},
      {"12.0", false, 0},
      {"1e2", false, 0},
      {"18446744073709551615", false, 0},
      {"\"12\"", false, 0},
      {"true", false, 0},
      {"[12]", false, 0},
      {"{}", false, 0},
  };
  for (const NumberCase& c : cases) {
    ModelsComputingModel m;
    // The ID comes after the price, so finding it shows that reading went on past the failure.
    const Error err = decodeJSON(m, std::string(R"({"price": )") + c.price + R"(, "ID": "kept"})");
    EXPECT_EQ(!err, c.fits) << c.price;
    EXPECT_EQ(m.Price, c.value) << c.price;
    EXPECT_EQ(m.ID, "kept") << c.price;
  }
}

// Two identifiers are of the wrong type, the string in computing and the 42 in data. The error
// gives the dotted path of the first, from the outer record down to the field. Both stay unset,
// while their neighbours and all later members are filled.
TEST(JsonDecode, TypeFailureSkipsTheMemberFillsTheRestAndReportsTheFirst) {
  ModelsWorkspace w;
  const Error err = decodeJSON(w, R"({
    "Workflows": {"MxgraphXML": "<mxGraphModel/>",
                  "computing": {"datacenterID": "dc", "referenceID": "abc", "inputs": ["i"]},
                  "data": {"referenceID": 42},
                  "storage": {"referenceID": {"$oid": "5f0c"}},
                  "schedules": {"IsService": true, "duration": 30}},
    "computing": ["c1"], "data": ["d1"], "storage": ["s1"], "user_id": "u"})");
  ASSERT_TRUE(err);
  EXPECT_EQ(
      err.Error(),
      "json: cannot read string into field ModelsWorkspace.Workflows.computing.referenceID of type "
      "swagger.PrimitiveObjectId");
  ASSERT_TRUE(w.Workflows);
  EXPECT_EQ(w.Workflows->MxgraphXML, "<mxGraphModel/>");
  ASSERT_TRUE(w.Workflows->Computing);
  EXPECT_EQ(w.Workflows->Computing->DatacenterID, "dc");
  EXPECT_EQ(w.Workflows->Computing->Inputs, std::vector<std::string>{"i"});
  EXPECT_FALSE(w.Workflows->Computing->ReferenceID);
  ASSERT_TRUE(w.Workflows->Data);
  EXPECT_FALSE(w.Workflows->Data->ReferenceID);
  // An identifier object is present whatever members it holds.
  ASSERT_TRUE(w.Workflows->Storage);
  EXPECT_TRUE(w.Workflows->Storage->ReferenceID);
  ASSERT_TRUE(w.Workflows->Schedules);
  EXPECT_TRUE(w.Workflows->Schedules->IsService);
  EXPECT_EQ(w.Workflows->Schedules->Duration, 30);
  EXPECT_EQ(w.Computing, std::vector<std::string>{"c1"});
  EXPECT_EQ(w.Data, std::vector<std::string>{"d1"});
  EXPECT_EQ(w.Storage, std::vector<std::string>{"s1"});
  EXPECT_EQ(w.UserId, "u");
}

// A list with one workflow in it is not unwrapped: the field stays unset, and user_id is still
// read.
TEST(JsonDecode, WorkflowsAsAListIsATypeFailure) {
  ModelsWorkspace w;
  const Error err = decodeJSON(w, R"({"Workflows": [{"MxgraphXML": "x"}], "user_id": "u"})");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Error(),
            "json: cannot read array into field ModelsWorkspace.Workflows of type "
            "swagger.ModelsWorkflow");
  EXPECT_FALSE(w.Workflows);
  EXPECT_EQ(w.UserId, "u");
}

// Members the computing record has no field for, such as acronym and hosts, cause no error,
// whatever type they have. The type text is stored as sent and not checked against the record it
// is read into.
TEST(JsonDecode, ForeignMembersAreIgnored) {
  // A datacenter record read as a computing record, as the multi-resource calls do.
  std::vector<ModelsComputingModel> list;
  const Error err = decodeJSON(list, R"([{"ID": "d1", "acronym": "DC", "bookingPrice": 3000000000,
      "cpu": {"cores": 8}, "gpu": [{"model": "A100"}], "hosts": ["h"], "ram": {"size": 64},
      "name": "Center", "logo": "dc.png", "description": "long", "short_description": "short",
      "owner": "Org", "type": "datacenter"}])");
  ASSERT_FALSE(err) << err.Error();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].ID, "d1");
  EXPECT_EQ(list[0].Name, "Center");
  EXPECT_EQ(list[0].Logo, "dc.png");
  EXPECT_EQ(list[0].Description, "long");
  EXPECT_EQ(list[0].ShortDescription, "short");
  EXPECT_EQ(list[0].Owner, "Org");
  EXPECT_EQ(list[0].Type_, "datacenter");
}

// The texts are, in turn, cut short, followed by more text, empty, quoted with single quotes,
// ended by a stray comma, and not valid UTF-8. Several hold a good ID before the bad spot, yet the
// record must stay empty: unlike a type failure, a syntax error leaves no partly filled record.
TEST(JsonDecode, MalformedTextLeavesTheTargetEmpty) {
  for (const char* text : {R"({"ID": "x", )", R"({"ID": "x"} trailing)", "", R"({'ID': 'x'})",
                           R"({"ID": "x",})", "\"\xff\""}) {
    ModelsDataModel m;
    const Error err = decodeJSON(m, text);
    EXPECT_TRUE(err) << text;
    EXPECT_EQ(m.ID, "") << text;
  }
}

// An object is not taken as a list of one, nor a list of one as its element.
TEST(JsonDecode, WrongTopLevelTypeIsAFailure) {
  std::vector<ModelsDataModel> list;
  EXPECT_TRUE(decodeJSON(list, R"({"ID": "x"})"));
  EXPECT_TRUE(list.empty());
  ModelsDataModel one;
  EXPECT_TRUE(decodeJSON(one, R"([{"ID": "x"}])"));
  EXPECT_EQ(one.ID, "");
}

}  // namespace
}  // namespace swagger
