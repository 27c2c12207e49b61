// Values read where they live instead of copied: fields that a record keeps, map entries and
// elements that index picks, the value of a with and the collection of a range. They must
// read as copies would, and stay valid while the template uses them, even when the variable
// they live in is reassigned.
#include "support.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace tmpl_test {
namespace {

// A record that keeps most of its fields as values, and computes one.
struct card {
  tmpl::value title, tags, owner;
  std::string code;
};

const tmpl::value* record_field_ref(const card& self, std::string_view name) {
  if (name == "Title") return &self.title;
  if (name == "Tags") return &self.tags;
  if (name == "Owner") return &self.owner;
  return nullptr;
}

bool record_field(const std::shared_ptr<const card>& self, std::string_view name,
                  tmpl::value& out) {
  if (name == "Code") {
    out = "#" + self->code;
    return true;
  }
  const tmpl::value* kept = record_field_ref(*self, name);
  if (kept) out = *kept;
  return kept != nullptr;
}

std::string_view record_type_name(const card*) { return "card"; }

// Texts longer than any in-place string, so that reading one after its owner is gone is a
// read of freed memory (which the sanitizer build reports).
std::shared_ptr<const card> make_card() {
  auto c = std::make_shared<card>();
  c->title = std::string("a title longer than a short string");
  c->tags = tmpl::list{std::string("first tag, long enough to be on the heap"),
                       std::string("second tag, long enough to be on the heap")};
  c->owner = tmpl::make_record(person{"Ann", 30, {}});
  c->code = "c-1";
  return c;
}

struct fixture {
  std::shared_ptr<const card> c = make_card();
  tmpl::function_table functions;
  tmpl::value data = tmpl::map{{"c", tmpl::make_record(c)}, {"l", tmpl::list{1, 2}}};

  fixture() {
    // "kept" when the one argument is the card's own value or one of its tags, else "copied":
    // a function with one argument reads it where it is.
    functions.add("where", [c = c](std::span<const tmpl::value> args, std::string&) {
      const tmpl::list& tags = *c->tags.if_list();
      const tmpl::value* at = &args[0];
      bool kept =
          at == &c->title || at == &c->tags || at == &c->owner || at == &tags[0] || at == &tags[1];
      return tmpl::value(kept ? "kept" : "copied");
    });
    functions.add("fresh", [](std::span<const tmpl::value>, std::string&) {
      return tmpl::make_record(make_card());
    });
    functions.add("pair", [](std::span<const tmpl::value>, std::string&) -> tmpl::value {
      return tmpl::list{std::string("the first of a pair, on the heap"),
                        std::string("the second of a pair, on the heap")};
    });
    functions.add("boom", [](std::span<const tmpl::value>, std::string& error) {
      error = "boom";
      return tmpl::value();
    });
  }

  result run(const std::string& text) const { return render(text, data, functions); }
};

struct kept_case {
  const char* text;
  const char* expected;
};

TEST(kept_values, read_as_copies_would) {
  const fixture f;
  const kept_case cases[] = {
      {"{{.c.Title}}|{{.c.Code}}|{{.c.Owner.Name}}", "a title longer than a short string|#c-1|Ann"},
      {"{{range $i, $t := .c.Tags}}{{$i}}={{$t}};{{end}}",
       "0=first tag, long enough to be on the heap;1=second tag, long enough to be on the heap;"},
      {"{{with .c.Owner}}{{.Age}}{{end}}|{{len .c.Tags}}|{{if .c.Title}}yes{{end}}", "30|2|yes"},
      {"{{index .c \"Title\"}}|{{index .c \"Code\"}}|{{index .c \"Owner\" \"Name\"}}",
       "a title longer than a short string|#c-1|Ann"},
      {"{{index .c.Tags 1}}|{{index .l 0}}|{{index .l}}",
       "second tag, long enough to be on the heap|1|[1 2]"},
      // The record, or the collection, is computed: what is read from it lives as long.
      {"{{(fresh).Title}}|{{with (fresh).Owner}}{{.Name}}{{end}}|{{(fresh).Code}}",
       "a title longer than a short string|Ann|#c-1"},
      {"{{index (pair) 1}}|{{with index (pair) 0}}{{.}}{{end}}|{{index (fresh) \"Tags\" 0}}",
       "the second of a pair, on the heap|the first of a pair, on the heap|"
       "first tag, long enough to be on the heap"},
      {"{{range (fresh).Tags}}{{.}};{{end}}",
       "first tag, long enough to be on the heap;second tag, long enough to be on the heap;"},
  };
  for (const kept_case& c : cases) {
    result r = f.run(c.text);
    EXPECT_EQ(r.error, "") << c.text;
    EXPECT_EQ(r.output, c.expected) << c.text;
  }
}

TEST(kept_values, are_handed_on_without_a_copy) {
  const fixture f;
  result r = f.run(
      "{{where .c.Title}} {{where .c.Tags}} {{where (index .c \"Owner\")}} "
      "{{where (index .c.Tags 1)}} {{where (index .c \"Tags\" 0)}} {{where .c.Code}} "
      "{{where (index (fresh) \"Title\")}}");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "kept kept kept kept kept copied copied");
}

// A record that keeps every field, and so defines no record_field of its own.
struct badge {
  tmpl::value label;
};
const tmpl::value* record_field_ref(const badge& self, std::string_view name) {
  return name == "Label" ? &self.label : nullptr;
}
std::string_view record_type_name(const badge*) { return "badge"; }

TEST(kept_values, a_record_that_only_keeps_its_fields_also_hands_out_copies) {
  const tmpl::value b = tmpl::make_record(badge{std::string("a label longer than a short string")});
  tmpl::value copy;
  ASSERT_TRUE(b.if_record()->field("Label", copy));
  EXPECT_EQ(*copy.if_string(), "a label longer than a short string");
  EXPECT_FALSE(b.if_record()->field("Other", copy));

  result r = render("{{.b.Label}}|{{index .b \"Label\"}}", tmpl::map{{"b", b}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "a label longer than a short string|a label longer than a short string");
  EXPECT_NE(render("{{.b.Other}}", tmpl::map{{"b", b}}).error.find("badge has no field Other"),
            std::string::npos);
}

// Records that keep Name in different ways: as a member listed in a table (at different
// places in two types), where record_field_ref finds it, or computed.
struct plate {
  tmpl::value name;
};
struct sign {
  tmpl::value colour, size, name;
};
struct note {
  tmpl::value text;
};
struct stamp {
  std::string code;
};
std::string_view record_type_name(const plate*) { return "plate"; }
std::string_view record_type_name(const sign*) { return "sign"; }
std::string_view record_type_name(const note*) { return "note"; }
std::string_view record_type_name(const stamp*) { return "stamp"; }
tmpl::member_table<plate> record_members(const plate*) {
  static constexpr std::pair<std::string_view, tmpl::value plate::*> fields[] = {
      {"Name", &plate::name}};
  return fields;
}
tmpl::member_table<sign> record_members(const sign*) {
  static constexpr std::pair<std::string_view, tmpl::value sign::*> fields[] = {
      {"Colour", &sign::colour}, {"Size", &sign::size}, {"Name", &sign::name}};
  return fields;
}
const tmpl::value* record_field_ref(const note& self, std::string_view name) {
  return name == "Name" ? &self.text : nullptr;
}
bool record_field(const std::shared_ptr<const stamp>& self, std::string_view name,
                  tmpl::value& out) {
  if (name != "Name") return false;
  out = "stamp " + self->code;
  return true;
}

TEST(kept_values, one_place_reads_each_type_of_record_at_its_own_field) {
  // The place that reads .Name remembers where the first type that keeps it as a member has
  // it; records of every other type must still read their own Name.
  auto p = [](const char* n) { return tmpl::make_record(plate{std::string(n)}); };
  auto s = [](const char* n) {
    return tmpl::make_record(sign{std::string("red"), 3, std::string(n)});
  };
  auto n = [](const char* t) { return tmpl::make_record(note{std::string(t)}); };
  auto st = [](const char* c) { return tmpl::make_record(stamp{c}); };
  const std::pair<tmpl::list, std::string> cases[] = {
      {{s("s1"), p("p1"), n("n1"), st("x"), s("s2"), p("p2")}, "s1 p1 n1 stamp x s2 p2 "},
      {{st("x"), n("n1"), p("p1"), s("s1"), p("p2")}, "stamp x n1 p1 s1 p2 "},
  };
  for (const auto& [records, expected] : cases) {
    result r = render("{{range .}}{{.Name}} {{end}}", records);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, expected);
  }
  // A type without the field fails there even after another type's place was remembered.
  result r = render("{{range .}}{{.Name}}|{{.Size}}|{{end}}", tmpl::list{s("s1"), p("p1")});
  EXPECT_NE(r.error.find("plate has no field Size"), std::string::npos) << r.error;
  EXPECT_EQ(r.output, "s1|3|p1|");
  tmpl::value copy;
  ASSERT_TRUE(s("s3").if_record()->field("Name", copy));
  EXPECT_EQ(*copy.if_string(), "s3");
}

TEST(kept_values, errors_name_the_record_and_come_in_operand_order) {
  const fixture f;
  const kept_case cases[] = {
      {"{{.c.Nick}}", "t.tpl:1: card has no field Nick"},
      {"{{index .c \"Nick\"}}", "t.tpl:1: error calling index: card has no field Nick"},
      {"{{.c.Title.x}}", "t.tpl:1: can't read field x of text"},
      // Every operand of index is evaluated before the first step fails.
      {"{{index .l 9 (boom)}}", "t.tpl:1: error calling boom: boom"},
      {"{{index .l 9 0}}", "t.tpl:1: error calling index: index out of range: 9"},
      {"{{index .l 0 1}}", "t.tpl:1: error calling index: can't index item of type int"},
  };
  for (const kept_case& c : cases) EXPECT_EQ(f.run(c.text).error, c.expected) << c.text;
}

TEST(map_entries, are_found_by_any_key_however_the_keys_compare) {
  // Keys that share first bytes, are prefixes of one another, empty, or beyond ASCII.
  tmpl::map m;
  for (const char* key : {"", "a", "ab", "abc", "b", "Z", "~", "\xc3\xa9", "\xc3\xa8", "aB"})
    m.emplace(key, std::string("<") + key + ">");
  const tmpl::value data(std::move(m));
  result r = render(
      "{{index . \"\"}}{{.a}}{{.ab}}{{.abc}}{{.b}}{{.Z}}{{index . \"~\"}}"
      "{{index . \"\xc3\xa9\"}}{{index . \"\xc3\xa8\"}}{{.aB}}|{{.abcd}}{{.A}}{{index . \"\xc3\"}}|"
      "{{range $k, $v := .}}{{$v}}{{end}}",
      data);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(
      r.output,
      "&lt;&gt;&lt;a&gt;&lt;ab&gt;&lt;abc&gt;&lt;b&gt;&lt;Z&gt;&lt;~&gt;&lt;\xc3\xa9&gt;"
      "&lt;\xc3\xa8&gt;&lt;aB&gt;||"
      "&lt;&gt;&lt;Z&gt;&lt;a&gt;&lt;aB&gt;&lt;ab&gt;&lt;abc&gt;&lt;b&gt;&lt;~&gt;&lt;\xc3\xa8&gt;"
      "&lt;\xc3\xa9&gt;");
}

// A record that counts its own destruction, so that a template can see when a value it still
// uses would be freed.
struct probe {
  probe(std::string n, std::shared_ptr<int> f) : name(std::move(n)), freed(std::move(f)) {}
  ~probe() { ++*freed; }
  std::string name;
  std::shared_ptr<int> freed;
};

bool record_field(const std::shared_ptr<const probe>& self, std::string_view name,
                  tmpl::value& out) {
  if (name != "Name") return false;
  out = self->name;
  return true;
}

std::string_view record_type_name(const probe*) { return "probe"; }

// "probes" gives a new list of two probes, a and b, that only the template holds; "freed" how
// many probes are gone so far.
tmpl::function_table probe_functions(const std::shared_ptr<int>& freed) {
  tmpl::function_table t;
  t.add("probes", [freed](std::span<const tmpl::value>, std::string&) -> tmpl::value {
    tmpl::list l;
    for (const char* name : {"a", "b"})
      l.push_back(
          tmpl::make_record(std::shared_ptr<const probe>(std::make_shared<probe>(name, freed))));
    return l;
  });
  t.add("freed",
        [freed](std::span<const tmpl::value>, std::string&) -> tmpl::value { return *freed; });
  return t;
}

TEST(held_values, outlive_the_reassignment_of_their_variable_in_the_body) {
  const kept_case cases[] = {
      {"{{$l := probes}}{{range $l}}{{$l = 0}}{{.Name}}{{freed}};{{end}}{{freed}}", "a0;b0;2"},
      {"{{$l := probes}}{{with $l}}{{$l = 0}}{{freed}}{{len .}}{{end}}{{freed}}", "022"},
      // The assignment nested deeper in the body, and the value a part of the variable's.
      {"{{$l := probes}}{{range $l}}{{if true}}{{with 1}}{{$l = 0}}{{end}}{{end}}{{freed}}{{end}}",
       "00"},
      {"{{$l := probes}}{{with index $l 0}}{{$l = 0}}{{.Name}}{{freed}}{{end}}", "a1"},
      {"{{$m := probes}}{{$l := $m}}{{range $l}}{{$m = 0}}{{$l = 0}}{{.Name}}{{end}}{{freed}}",
       "ab2"},
      // Nothing reassigned in the body: the values are where the variable keeps them.
      {"{{$l := probes}}{{range $l}}{{freed}}{{end}}{{$l = 0}}{{freed}}", "002"},
      {"{{$l := probes}}{{range $l}}{{$x := 1}}{{$x = 2}}{{.Name}}{{end}}{{$l = 0}}{{freed}}",
       "ab2"},
      // A loop variable reassigned in the body, then set to the next element.
      {"{{range $p := probes}}{{$p.Name}}{{$p = 1}}{{$p}}{{.Name}};{{end}}", "a1a;b1b;"},
      {"{{range $i, $p := probes}}{{$i = 7}}{{$i}}{{$p.Name}}{{end}}", "7a7b"},
  };
  for (const kept_case& c : cases) {
    auto freed = std::make_shared<int>(0);
    result r = render(c.text, {}, probe_functions(freed));
    EXPECT_EQ(r.error, "") << c.text;
    EXPECT_EQ(r.output, c.expected) << c.text;
  }
}

// Fields a record keeps as members, read in place by outputs and {{with}} once their place is
// remembered: a {{with}} whose body reassigns the variable the record lives in still holds it.
TEST(held_values, a_kept_field_outlives_the_reassignment_of_its_records_variable) {
  const std::string name = "the name of a plate, longer than a short string";
  tmpl::function_table functions;
  functions.add("plate", [&name](std::span<const tmpl::value>, std::string&) {
    return tmpl::make_record(plate{name});
  });
  const tmpl::value data = tmpl::map{{"n", tmpl::list{1, 2, 3}}};
  result r = render("{{range .n}}{{$p := plate}}{{with $p.Name}}{{$p = 0}}{{.}}{{end}};{{end}}",
                    data, functions);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, name + ";" + name + ";" + name + ";");
  r = render(
      "{{range .n}}{{$p := plate}}{{with $p.Name}}{{.}}{{else}}none{{end}}{{$p.Name}};{{end}}",
      data, functions);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, name + name + ";" + name + name + ";" + name + name + ";");
}

}  // namespace
}  // namespace tmpl_test
