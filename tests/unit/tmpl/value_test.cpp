// Values that share what they show instead of copying it: they must keep it alive, and read
// as the plain values they stand for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using namespace tmpl_test;

// Two separate vectors let one record list be made from several parts of the same owner.
struct team {
  std::vector<person> members;
  std::vector<person> guests;
  std::string motto;
};

// The team is filled before it is returned as const; after that its vectors can't grow through the
// pointer, so the addresses of their elements stay valid.
std::shared_ptr<const team> make_team() {
  auto t = std::make_shared<team>();
  t->members = {{"Ann", 30, {}}, {"Bob", 40, {}}};
  t->guests = {{"Cy", 50, {}}};
  t->motto = "a & b";
  return t;
}

TEST(value, a_record_list_holds_the_parts_themselves_in_order_and_keeps_them_alive) {
  std::shared_ptr<const team> t = make_team();
  std::weak_ptr<const team> watch = t;
  // The weak pointer watches the owner without keeping it alive, and raw serves only to compare
  // addresses. Once t is reset, the list alone holds the team.
  tmpl::value list = tmpl::make_record_list(t, t->members, t->guests);
  const team* raw = t.get();
  t.reset();
  ASSERT_FALSE(watch.expired()) << "the list must keep its owner alive";
  const tmpl::list* entries = list.if_list();
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 3u);
  // Addresses are compared, not fields, since a copied person would have equal fields and go
  // unnoticed.
  EXPECT_EQ((*entries)[0].as<person>(), &raw->members[0]);
  EXPECT_EQ((*entries)[1].as<person>(), &raw->members[1]);
  EXPECT_EQ((*entries)[2].as<person>(), &raw->guests[0]);
  // An entry copied out of the list outlives the list.
  tmpl::value kept = (*entries)[2];
  // This ends the list that entries points into, so entries must not be used from here on.
  list = tmpl::value();
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(render("{{.Name}} is {{.Age}}", kept).output, "Cy is 50");
  kept = tmpl::value();
  EXPECT_TRUE(watch.expired()) << "nothing may keep the owner once the values are gone";
}

TEST(value, shared_and_static_texts_read_as_texts_everywhere) {
  std::shared_ptr<const team> t = make_team();
  std::weak_ptr<const team> watch = t;
  // These have static storage because static_text is given no owner to keep them alive.
  static const std::string constant = "<b>", nothing;
  tmpl::map data{{"motto", tmpl::shared_text(t, t->motto)},
                 {"constant", tmpl::static_text(constant)},
                 {"empty", tmpl::static_text(nothing)}};
  t.reset();
  ASSERT_FALSE(watch.expired());
  const tmpl::value page(std::move(data));
  // Length and equality see the raw text, so "a & b" counts 5; escaping comes only on output,
  // after %q has added its quotes.
  const result r = render(
      "{{.motto}}|{{len .motto}}|{{eq .motto \"a & b\"}}|{{printf \"%q\" .constant}}|"
      "{{if .empty}}full{{else}}empty{{end}}|{{.constant}}|{{index . \"motto\"}}",
      page);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "a &amp; b|5|true|&#34;&lt;b&gt;&#34;|empty|&lt;b&gt;|a &amp; b");
}

}  // namespace
