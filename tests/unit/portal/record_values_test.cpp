// Catalog records read by templates through their field tables.
#include "portal/record_values.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "tests/unit/tmpl/support.hpp"

namespace swagger {
namespace {

using portal::RecordValue;

// Reads one field of a value that must hold a record. A known field that is absent still counts as
// found and comes back as null; only an unknown name fails here.
platform::tmpl::value field_of(const platform::tmpl::value& v, std::string_view name) {
  platform::tmpl::value out;
  EXPECT_NE(v.if_record(), nullptr);
  EXPECT_TRUE(v.if_record()->field(name, out)) << name;
  return out;
}

TEST(RecordValue, RecordsKeepTheirTypeAndName) {
  const platform::tmpl::value v = RecordValue(ModelsStorageModel{});
  // as<T>() gives a pointer only when the record is exactly a T and null otherwise, so asking for
  // the wrong type is a harmless test.
  ASSERT_NE(v.as<ModelsStorageModel>(), nullptr);
  EXPECT_EQ(v.as<ModelsDataModel>(), nullptr);
  EXPECT_EQ(v.if_record()->type_name(), "swagger.ModelsStorageModel");
  EXPECT_EQ(RecordValue(ModelsDataModel{}).if_record()->type_name(), "swagger.ModelsDataModel");
  EXPECT_EQ(RecordValue(PrimitiveObjectId{}).if_record()->type_name(), "swagger.PrimitiveObjectId");
}

TEST(RecordValue, FieldsByTheirCxxNames) {
  ModelsDatacenterModel dc;
  dc.ID = "d1";
  dc.Type_ = "datacenter";
  // This is above 2147483647, the largest signed 32-bit number, so it survives only if the field
  // and the template value both hold 64 bits.
  dc.BookingPrice = 3000000000;
  dc.Hosts = {"h1", "h2"};
  const platform::tmpl::value v = RecordValue(dc);

  EXPECT_EQ(*field_of(v, "ID").if_string(), "d1");
  EXPECT_EQ(*field_of(v, "Type_").if_string(), "datacenter");
  EXPECT_EQ(*field_of(v, "BookingPrice").if_int(), 3000000000);
  // The list value gets a name of its own so that it outlives the pointer taken from it on the
  // next line.
  const platform::tmpl::value hosts_value = field_of(v, "Hosts");
  const platform::tmpl::list* hosts = hosts_value.if_list();
  ASSERT_NE(hosts, nullptr);
  ASSERT_EQ(hosts->size(), 2u);
  EXPECT_EQ(*(*hosts)[1].if_string(), "h2");
  EXPECT_TRUE(field_of(v, "Cpu").is_null());  // absent optional record

  // field() returns false for an unknown name, unlike the absent Cpu above, which returns true
  // with a null value.
  platform::tmpl::value out;
  EXPECT_FALSE(v.if_record()->field("type", out));  // the JSON key is no field name
  EXPECT_FALSE(v.if_record()->field("Nope", out));
  EXPECT_FALSE(RecordValue(PrimitiveObjectId{}).if_record()->field("ID", out));

  ModelsStorageModel st;
  st.Encryption = true;
  st.Size = 7;
  const platform::tmpl::value sv = RecordValue(st);
  EXPECT_EQ(*field_of(sv, "Encryption").if_bool(), true);
  EXPECT_EQ(*field_of(sv, "Size").if_int(), 7);
}

TEST(RecordValue, NestedRecordsAliasTheirParent) {
  auto result = std::make_shared<ModelsSearchResult>();
  // With two elements the test can look at the second, so a pointer that merely equals the start
  // of the array would not pass.
  result->Computing.resize(2);
  result->Computing[1].ID = "c2";
  result->Computing[1].Repository = ModelsRepositoryModel{"", "https://git"};
  // Handing over a shared_ptr instead of a record lets the value refer to the caller's object,
  // which is what makes the address comparisons below meaningful.
  const platform::tmpl::value v = RecordValue(std::shared_ptr<const ModelsSearchResult>(result));

  const platform::tmpl::value computing_value = field_of(v, "Computing");
  const platform::tmpl::list* computing = computing_value.if_list();
  ASSERT_NE(computing, nullptr);
  ASSERT_EQ(computing->size(), 2u);
  const ModelsComputingModel* second = (*computing)[1].as<ModelsComputingModel>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, &result->Computing[1]);  // the parent's own element, not a copy

  const platform::tmpl::value repo = field_of((*computing)[1], "Repository");
  // &* takes the address of the record inside the optional, so the aliasing also holds one level
  // further down.
  EXPECT_EQ(repo.as<ModelsRepositoryModel>(), &*result->Computing[1].Repository);
  EXPECT_EQ(*field_of(repo, "Url").if_string(), "https://git");
}

TEST(RecordValue, ANestedValueKeepsItsParentAlive) {
  auto result = std::make_shared<ModelsSearchResult>();
  result->Computing.resize(1);
  result->Computing[0].ID = "c1";
  // A weak_ptr watches the result without owning it, so expired() tells whether a template value
  // still does.
  const std::weak_ptr<ModelsSearchResult> watch = result;
  platform::tmpl::value kept;
  {
    const platform::tmpl::value v = RecordValue(std::shared_ptr<const ModelsSearchResult>(result));
    // From here on v is the only owner, and it goes away at the end of the block.
    result.reset();
    // What is kept is one element of the list, not the list or the result, yet it must hold the
    // whole result, because the element lies in that result's memory.
    kept = (*field_of(v, "Computing").if_list())[0];
  }
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(*field_of(kept, "ID").if_string(), "c1");
  // Dropping the last value must free the result; if it were still alive, something else would be
  // holding it.
  kept = nullptr;
  EXPECT_TRUE(watch.expired());
}

TEST(RecordValue, WorkspaceIdentifiersArePresentRecords) {
  ModelsWorkspace w;
  w.Workflows.emplace();
  w.Workflows->Data.emplace();
  // Each level is optional and has to be emplaced. The identifier is left with no content, and it
  // must still read as a record: being present decides, not what is inside.
  w.Workflows->Data->ReferenceID.emplace();
  const platform::tmpl::value data = field_of(field_of(RecordValue(w), "Workflows"), "Data");
  EXPECT_NE(field_of(data, "ReferenceID").as<PrimitiveObjectId>(), nullptr);
}

// A record of any kind comes back from a fetch as the kind's own type, and reads as one.
TEST(RecordValue, AResourceRecordKeepsTheTypeOfItsKind) {
  struct Case {
    ResourceRecord record;
    std::string_view type_name;
  };
  ModelsComputingModel computing;
  computing.ID = "c1";
  ModelsDataModel data;
  data.ID = "d1";
  ModelsDatacenterModel datacenter;
  datacenter.ID = "dc1";
  ModelsStorageModel storage;
  storage.ID = "s1";
  const Case cases[] = {{computing, "swagger.ModelsComputingModel"},
                        {data, "swagger.ModelsDataModel"},
                        {datacenter, "swagger.ModelsDatacenterModel"},
                        {storage, "swagger.ModelsStorageModel"}};
  for (const Case& c : cases) {
    // The value wraps the alternative that the variant holds, not the variant, so templates see
    // the fields directly.
    const platform::tmpl::value v = RecordValue(c.record);
    ASSERT_NE(v.if_record(), nullptr) << c.type_name;
    EXPECT_EQ(v.if_record()->type_name(), c.type_name);
    // The generic lambda is compiled for every alternative, so each kind in ResourceRecord needs
    // an ID member that can be returned as one common type.
    const std::string id = std::visit([](const auto& r) { return r.ID; }, c.record);
    EXPECT_EQ(*field_of(v, "ID").if_string(), id);
  }
  EXPECT_NE(RecordValue(ResourceRecord(storage)).as<ModelsStorageModel>(), nullptr);
  // The variant could have held a computing record, but only the type it does hold answers.
  EXPECT_EQ(RecordValue(ResourceRecord(storage)).as<ModelsComputingModel>(), nullptr);
}

// What templates make of every kind of field: text, numbers, truth values, lists of text,
// nested records and lists of records, present or absent.
TEST(RecordValue, TemplatesReadNestedFieldsAndListsOfEveryKind) {
  // The result mixes filled and default records, so the templates meet both present and absent
  // fields.
  auto result = std::make_shared<ModelsSearchResult>();
  ModelsComputingModel unit;
  unit.Name = "Solver";
  unit.Price = -7;
  unit.Dinputs = {"a", "b"};
  unit.ExecutionRequirements.emplace();
  unit.ExecutionRequirements->Cpus = 8;
  unit.ExecutionRequirements->Parallel = true;
  unit.Repository = ModelsRepositoryModel{"", "https://git"};
  // The second unit is all defaults: its Repository is absent and its Dinputs is empty. That is
  // why the range over len prints 20, which is 2 for the first unit followed by 0 for the second.
  result->Computing = {unit, ModelsComputingModel{}};
  ModelsDatacenterModel dc;
  dc.BookingPrice = 3000000000;
  dc.Cpu.emplace();
  dc.Cpu->Architecture = "x86";
  // The GPU records are filled by position. The expected A100/1 and H100/4 show that the first
  // number is CudaCores and the text is Model.
  dc.Gpu = {ModelsDatacenterGpuModel{1, 2, "A100", 3}, ModelsDatacenterGpuModel{4, 5, "H100", 6}};
  dc.Hosts = {"h1"};
  result->Datacenter = {dc};
  ModelsStorageModel st;
  st.Encryption = true;
  // The largest signed 32-bit number must print in full.
  st.Size = 2147483647;
  result->Storage = {st};
  result->Data = {ModelsDataModel{}};
  result->Data[0].Protocol = {"https", "s3"};

  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"{{with index .r.Computing 0}}{{.Name}} {{.Price}}{{end}}", "Solver -7"},
      {"{{range (index .r.Computing 0).Dinputs}}[{{.}}]{{end}}", "[a][b]"},
      {"{{with index .r.Computing 0}}{{.ExecutionRequirements.Cpus}} "
       "{{.ExecutionRequirements.Parallel}}{{end}}",
       "8 true"},
      {"{{(index .r.Computing 0).Repository.Url}}", "https://git"},
      {"{{with (index .r.Computing 1).Repository}}present{{else}}absent{{end}}", "absent"},
      {"{{range .r.Computing}}{{len .Dinputs}}{{end}}", "20"},
      {"{{with index .r.Datacenter 0}}{{.BookingPrice}} {{.Cpu.Architecture}}{{end}}",
       "3000000000 x86"},
      {"{{range (index .r.Datacenter 0).Gpu}}{{.Model}}/{{.CudaCores}} {{end}}", "A100/1 H100/4 "},
      {"{{index (index .r.Datacenter 0).Hosts 0}}", "h1"},
      {"{{with index .r.Storage 0}}{{.Encryption}} {{.Size}}{{end}}", "true 2147483647"},
      {"{{range (index .r.Data 0).Protocol}}{{.}};{{end}}", "https;s3;"},
      {"{{len .r.Data}}{{len .r.Storage}}", "11"},
  };
  // The result is placed under the key r, so each template path starts at .r and goes on through
  // record fields.
  const platform::tmpl::value data =
      platform::tmpl::map{{"r", RecordValue(std::shared_ptr<const ModelsSearchResult>(result))}};
  for (const Case& c : cases) {
    const tmpl_test::result r = tmpl_test::render(c.text, data);
    // The error is compared as well as the output, so a template that fails shows its reason and
    // not just a shorter text.
    EXPECT_EQ(r.error, "") << c.text;
    EXPECT_EQ(r.output, c.shown) << c.text;
  }
}

// A field name that no row of the table has is an error of the template, named as such.
TEST(RecordValue, AnUnknownFieldIsATemplateError) {
  const tmpl_test::result r = tmpl_test::render(
      "{{.r.description}}", platform::tmpl::map{{"r", RecordValue(ModelsDataModel{})}});
  // The message must hold the record's type name and the requested field together; searching for
  // that part leaves room for other text around it.
  EXPECT_NE(r.error.find("swagger.ModelsDataModel has no field description"), std::string::npos)
      << r.error;
}

}  // namespace
}  // namespace swagger
