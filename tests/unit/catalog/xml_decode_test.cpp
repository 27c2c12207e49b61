/*
 * Decodes XML text into generated model records with decodeXML and checks both the filled fields
 * and the returned Error. Elements are matched to fields by exact name at each nesting level, and
 * an Error that tests true means something went wrong. A bad value costs one field, whereas a
 * malformed document must leave the record untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "api-client/zu-catalog/record_xml.hpp"

namespace swagger {
namespace {

TEST(XmlDecode, ElementsNamedAfterFieldsFillThem) {
  ModelsDatacenterModel dc;
  const Error err = decodeXML(dc, R"(<?xml version="1.0"?>
    <anything ID="ignored-attribute">
      <ID>d1</ID><Name>Center &amp; Co</Name><BookingPrice>3000000000</BookingPrice>
      <Hosts>h1</Hosts><Hosts>h2</Hosts>
      <Cpu><Cores> 8 </Cores><Shared>true</Shared>
           <Architecture><![CDATA[x86<64>]]></Architecture></Cpu>
      <Gpu><Model>A100</Model></Gpu><Gpu><Model>T4</Model><Memory>16</Memory></Gpu>
      <name>lower-case element names are not field names</name>
      <Unknown>ignored</Unknown>
    </anything>)");
  ASSERT_FALSE(err) << err.Error();
  EXPECT_EQ(dc.ID, "d1");
  EXPECT_EQ(dc.Name, "Center & Co");
  // 3000000000 is above the int32 maximum of 2147483647, so this fails if the field or its parsing
  // is narrowed.
  EXPECT_EQ(dc.BookingPrice, 3000000000LL);
  EXPECT_EQ(dc.Hosts, (std::vector<std::string>{"h1", "h2"}));
  ASSERT_TRUE(dc.Cpu);
  // The document has blanks around the 8, which must be trimmed before the number is parsed.
  EXPECT_EQ(dc.Cpu->Cores, 8);
  EXPECT_TRUE(dc.Cpu->Shared);
  EXPECT_EQ(dc.Cpu->Architecture, "x86<64>");
  ASSERT_EQ(dc.Gpu.size(), 2u);
  EXPECT_EQ(dc.Gpu[0].Model, "A100");
  EXPECT_EQ(dc.Gpu[1].Memory, 16);
  EXPECT_FALSE(dc.Ram);
}

TEST(XmlDecode, ANumberThatDoesNotParseIsReportedAndTheRestFilled) {
  ModelsComputingModel m;
  const Error err = decodeXML(m, "<m><Price>12.5</Price><Name>n</Name><ID>c</ID></m>");
  ASSERT_TRUE(err);
  // The message names the text, the record, the field and its type. Decoding carries on past it,
  // so Name and ID, which come after Price, are still filled.
  EXPECT_EQ(err.Error(),
            R"(xml: cannot read "12.5" into field ModelsComputingModel.Price of type int32)");
  EXPECT_EQ(m.Price, 0);
  EXPECT_EQ(m.Name, "n");
  EXPECT_EQ(m.ID, "c");
}

TEST(XmlDecode, NestedOptionalRecordsAndIdentifiers) {
  ModelsWorkspace w;
  ASSERT_FALSE(
      decodeXML(w, "<w><Workflows><Data><ReferenceID/></Data></Workflows><UserId>u</UserId></w>"));
  ASSERT_TRUE(w.Workflows);
  ASSERT_TRUE(w.Workflows->Data);
  // The empty element is enough to make the field present; Computing, whose element does not
  // occur, stays absent.
  EXPECT_TRUE(w.Workflows->Data->ReferenceID);
  EXPECT_FALSE(w.Workflows->Computing);
  EXPECT_EQ(w.UserId, "u");
}

TEST(XmlDecode, MalformedDocumentLeavesTargetEmpty) {
  // In the first text ID is complete before the document breaks off. A decoder that filled fields
  // while still reading would leave "x" behind.
  for (const char* text : {"<m><ID>x</ID>", "", "not xml", "<m><ID>x</Name></m>"}) {
    ModelsComputingModel m;
    EXPECT_TRUE(decodeXML(m, text)) << text;
    EXPECT_EQ(m.ID, "") << text;
  }
}

}  // namespace
}  // namespace swagger
