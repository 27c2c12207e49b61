#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"

namespace swagger {
namespace {

platform::tmpl::value field_of(const platform::tmpl::value& v, std::string_view name) {
  platform::tmpl::value out;
  EXPECT_NE(v.if_record(), nullptr);
  EXPECT_TRUE(v.if_record()->field(name, out)) << name;
  return out;
}

TEST(RecordValue, RecordsKeepTheirTypeAndName) {
  const platform::tmpl::value v = ToValue(ModelsStorageModel{});
  ASSERT_NE(v.as<ModelsStorageModel>(), nullptr);
  EXPECT_EQ(v.as<ModelsDataModel>(), nullptr);
  EXPECT_EQ(v.if_record()->type_name(), "swagger.ModelsStorageModel");
  EXPECT_EQ(ToValue(ModelsDataModel{}).if_record()->type_name(), "swagger.ModelsDataModel");
  EXPECT_EQ(ToValue(PrimitiveObjectId{}).if_record()->type_name(), "swagger.PrimitiveObjectId");
}

TEST(RecordValue, FieldsByTheirCxxNames) {
  ModelsDatacenterModel dc;
  dc.ID = "d1";
  dc.Type_ = "datacenter";
  dc.BookingPrice = 3000000000;
  dc.Hosts = {"h1", "h2"};
  const platform::tmpl::value v = ToValue(dc);

  EXPECT_EQ(*field_of(v, "ID").if_string(), "d1");
  EXPECT_EQ(*field_of(v, "Type_").if_string(), "datacenter");
  EXPECT_EQ(*field_of(v, "BookingPrice").if_int(), 3000000000);
  const platform::tmpl::value hosts_value = field_of(v, "Hosts");
  const platform::tmpl::list* hosts = hosts_value.if_list();
  ASSERT_NE(hosts, nullptr);
  ASSERT_EQ(hosts->size(), 2u);
  EXPECT_EQ(*(*hosts)[1].if_string(), "h2");
  EXPECT_TRUE(field_of(v, "Cpu").is_null());  // absent optional record

  platform::tmpl::value out;
  EXPECT_FALSE(v.if_record()->field("type", out));  // the JSON key is no field name
  EXPECT_FALSE(v.if_record()->field("Nope", out));
  EXPECT_FALSE(ToValue(PrimitiveObjectId{}).if_record()->field("ID", out));

  ModelsStorageModel st;
  st.Encryption = true;
  st.Size = 7;
  const platform::tmpl::value sv = ToValue(st);
  EXPECT_EQ(*field_of(sv, "Encryption").if_bool(), true);
  EXPECT_EQ(*field_of(sv, "Size").if_int(), 7);
}

TEST(RecordValue, NestedRecordsAliasTheirParent) {
  auto result = std::make_shared<ModelsSearchResult>();
  result->Computing.resize(2);
  result->Computing[1].ID = "c2";
  result->Computing[1].Repository = ModelsRepositoryModel{"", "https://git"};
  const platform::tmpl::value v =
      platform::tmpl::make_record(std::shared_ptr<const ModelsSearchResult>(result));

  const platform::tmpl::value computing_value = field_of(v, "Computing");
  const platform::tmpl::list* computing = computing_value.if_list();
  ASSERT_NE(computing, nullptr);
  ASSERT_EQ(computing->size(), 2u);
  const ModelsComputingModel* second = (*computing)[1].as<ModelsComputingModel>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, &result->Computing[1]);  // the parent's own element, not a copy

  const platform::tmpl::value repo = field_of((*computing)[1], "Repository");
  EXPECT_EQ(repo.as<ModelsRepositoryModel>(), &*result->Computing[1].Repository);
  EXPECT_EQ(*field_of(repo, "Url").if_string(), "https://git");
}

TEST(RecordValue, ANestedValueKeepsItsParentAlive) {
  auto result = std::make_shared<ModelsSearchResult>();
  result->Computing.resize(1);
  result->Computing[0].ID = "c1";
  const std::weak_ptr<ModelsSearchResult> watch = result;
  platform::tmpl::value kept;
  {
    const platform::tmpl::value v =
        platform::tmpl::make_record(std::shared_ptr<const ModelsSearchResult>(result));
    result.reset();
    kept = (*field_of(v, "Computing").if_list())[0];
  }
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(*field_of(kept, "ID").if_string(), "c1");
  kept = nullptr;
  EXPECT_TRUE(watch.expired());
}

TEST(RecordValue, WorkspaceIdentifiersArePresentRecords) {
  ModelsWorkspace w;
  w.Workflows.emplace();
  w.Workflows->Data.emplace();
  w.Workflows->Data->ReferenceID.emplace();
  const platform::tmpl::value data = field_of(field_of(ToValue(w), "Workflows"), "Data");
  EXPECT_NE(field_of(data, "ReferenceID").as<PrimitiveObjectId>(), nullptr);
}

}  // namespace
}  // namespace swagger
