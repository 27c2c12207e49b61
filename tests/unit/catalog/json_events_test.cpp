// The event reader against the tree reader: both read every text alike, and repeated fields,
// which only the tree settles, still decode the way the tree does.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "api-client/zu-catalog/record_json.hpp"

namespace swagger {
namespace {

using detail::json_shape;
using detail::json_target;

struct reading {
  std::string record;  // the encoded record
  std::string err;
  bool malformed = false;
  bool repeated = false;
};

template <class T>
reading read_with(bool events, std::string_view text) {
  T value{};
  const json_target root = detail::json_target_of<T>();
  const std::string label = detail::root_label<T>();
  const detail::json_read_outcome out = events
                                            ? detail::read_json_events(root, &value, label, text)
                                            : detail::read_json_tree(root, &value, label, text);
  return {boost::json::serialize(encodeJSON(value)), out.err.Error(), out.malformed, out.repeated};
}

// Both readers agree; false when the events stopped at a repeated field.
template <class T>
bool expect_same_reading(std::string_view text) {
  const reading events = read_with<T>(true, text);
  if (events.repeated) return false;
  const reading tree = read_with<T>(false, text);
  EXPECT_EQ(events.malformed, tree.malformed) << text;
  EXPECT_EQ(events.err, tree.err) << text;
  if (!tree.malformed) {
    EXPECT_EQ(events.record, tree.record) << text;
  }
  return true;
}

std::string long_text(char escape_every) {
  std::string s;
  for (int i = 0; i < 6000; ++i) s += i % escape_every == 0 ? "\\n" : "x";
  return s;
}

TEST(JsonEvents, ReadTextsAsTheTreeDoes) {
  const std::string escaped_long = long_text(7);
  const std::vector<std::string> texts = {
      // Escapes in keys and values, and texts long enough to reach the parser in parts.
      R"({"computing": [{"I\u0044": "c\u00e9", "n\u0061me": "a\"b", "type": "\ud83d\ude00"}]})",
      R"({"data": [{"ID": ")" + escaped_long + R"(", "protocol": [")" + escaped_long + R"("]}]})",
      R"({"data": [{")" + escaped_long + R"(": 1, "ID": "after"}]})",
      // Foreign members hold structures whose keys are field names: all of it is passed over.
      R"({"zzz": {"computing": [{"ID": 1}], "x": [[{"data": 5}]]}, "data": [{"ID": "d"}]})",
      R"({"computing": [{"repository": {"url": "u", "extra": {"url": 7}}, "ID": "c"}]})",
      // Wrong types at each level; the first failure is the one reported.
      R"({"computing": {"ID": "c"}, "data": [{"ID": 5}], "storage": "s"})",
      R"({"computing": [5, null, "x", [1], {"ID": "ok"}], "data": [{"protocol": [1, null, "p"]}]})",
      R"({"computing": [{"execution_requirements": [1], "repository": "r", "price": true}]})",
      R"({"datacenter": [{"gpu": {"model": "x"}, "cpu": [], "ram": {"size": "big"}}]})",
      R"([1, 2])", R"("text")", "true", "12", "null", "{}",
      // Numbers of every kind in integer fields.
      R"({"computing": [{"price": -0}, {"price": 1e2}, {"price": 1.5}, {"price": -1.0E-2}]})",
      R"({"computing": [{"price": 9223372036854775807}, {"price": 9223372036854775808}]})",
      R"({"computing": [{"price": 18446744073709551615}, {"price": 18446744073709551616}]})",
      R"({"computing": [{"price": -9223372036854775808}, {"price": -9223372036854775809}]})",
      R"({"datacenter": [{"bookingPrice": -9223372036854775808}, {"bookingPrice": 1e400}]})",
      // Malformed texts, each with the message of the tree reader.
      "", "   ", "{", R"({"data": [})", R"({"data": []} x)", R"({"data": [],})", R"([1,])",
      R"({"data": [] /* c */})", "{\"ID\": \"\xff\"}", R"({"ID": "\u12"})", R"({"ID": 01})",
      R"({"ID": -})", "{\"ID\": \"a\tb\"}", R"({"ID": tru})", R"(nul)",
      std::string(40, '[') + std::string(40, ']'),
      R"({"x": )" + std::string(31, '[') + std::string(31, ']') + "}",
  };
  for (const std::string& text : texts) {
    EXPECT_TRUE(expect_same_reading<ModelsSearchResult>(text)) << text;
    EXPECT_TRUE(expect_same_reading<std::vector<ModelsDataModel>>(text)) << text;
  }
}

// Random documents shaped like the records: field keys in any letter case, foreign keys,
// repeated keys, values of the right and of wrong types.
class document_maker {
 public:
  explicit document_maker(unsigned seed) : random_(seed) {}

  std::string make(json_target target) {
    std::string out;
    value(target, 0, out);
    return out;
  }

 private:
  bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
  template <class List>
  const auto& pick(const List& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random_)];
  }

  void scalar(std::string& out) {
    static const char* const scalars[] = {
        "null", "true", "false", "0", "-7", "2147483648", "9223372036854775808", "1.5", "2e3",
        R"("")", R"("text")", R"("\u00e9t\u00e9")", R"("line\nbreak")"};
    out += pick(scalars);
  }

  void key(std::string_view name, std::string& out) {
    out += '"';
    for (char c : name) {
      out += chance(15) && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out += "\":";
  }

  void record(const detail::json_record& r, int depth, std::string& out) {
    out += '{';
    const int members = std::uniform_int_distribution<int>(0, 6)(random_);
    for (int m = 0; m < members; ++m) {
      if (m) out += ',';
      if (r.field_count == 0 || chance(15)) {
        key(chance(50) ? "foreign" : "Foreign", out);
        value({}, depth + 1, out);
      } else {
        const detail::json_field& f = r.fields[std::uniform_int_distribution<std::size_t>(
            0, r.field_count - 1)(random_)];
        key(f.key, out);
        value(chance(85) ? f.target : json_target{}, depth + 1, out);
      }
    }
    out += '}';
  }

  void list(json_target element, int depth, std::string& out) {
    out += '[';
    const int elements = std::uniform_int_distribution<int>(0, 3)(random_);
    for (int e = 0; e < elements; ++e) {
      if (e) out += ',';
      value(chance(85) ? element : json_target{}, depth + 1, out);
    }
    out += ']';
  }

  // A value for the target; for `ignored`, any value.
  void value(json_target t, int depth, std::string& out) {
    if (depth > 6) return scalar(out);
    switch (t.shape) {
      case json_shape::string_list:
        return list({json_shape::string}, depth, out);
      case json_shape::record_list:
        return list({json_shape::record, t.record}, depth, out);
      case json_shape::record:
      case json_shape::optional_record:
        return record(*t.record, depth, out);
      case json_shape::string:
        out += chance(80) ? R"("s)" + std::to_string(depth) + '"' : "7";
        return;
      case json_shape::int32:
      case json_shape::int64:
        if (chance(80)) return void(out += std::to_string(depth * 1000));
        return scalar(out);
      case json_shape::boolean:
        if (chance(80)) return void(out += "true");
        return scalar(out);
      case json_shape::ignored:
        if (chance(20)) return list({}, depth, out);
        if (chance(20)) return record(detail::json_record_of<ModelsDataModel>, depth, out);
        return scalar(out);
    }
  }

  std::mt19937 random_;
};

template <class T>
void compare_on_generated(unsigned seed) {
  document_maker maker(seed);
  int compared = 0, repeated = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = maker.make(detail::json_target_of<T>());
    if (expect_same_reading<T>(text)) {
      ++compared;
    } else {
      ++repeated;
    }
    if (::testing::Test::HasFailure()) return;
  }
  // Both kinds of document were met.
  EXPECT_GT(compared, 100);
  EXPECT_GT(repeated, 10);
}

TEST(JsonEvents, ReadGeneratedDocumentsAsTheTreeDoes) {
  compare_on_generated<ModelsSearchResult>(1);
  compare_on_generated<ModelsWorkspace>(2);
  compare_on_generated<std::vector<ModelsDatacenterModel>>(3);
}

struct repeat_case {
  const char* text;
  const char* name;  // ModelsDataModel.Name afterwards
  const char* err;   // empty: no failure
};

TEST(JsonEvents, RepeatedKeysKeepTheLastValueAtThePlaceOfTheFirst) {
  const repeat_case cases[] = {
      {R"({"name": "a", "name": 5})", "",
       "json: cannot read number 5 into field ModelsDataModel.name of type string"},
      {R"({"name": 5, "name": "a"})", "a", ""},
      {R"({"name": "a", "ID": "i", "name": null})", "", ""},
      // The last "name" takes the place of the first, so "NAME" comes after it.
      {R"({"name": "a", "NAME": "b", "name": "c"})", "b", ""},
      {R"({"NAME": "b", "name": "a", "name": "c"})", "c", ""},
  };
  for (const repeat_case& c : cases) {
    ModelsDataModel m;
    const Error err = decodeJSON(m, c.text);
    EXPECT_EQ(m.Name, c.name) << c.text;
    EXPECT_EQ(err.Error(), c.err) << c.text;
  }

  // Inside a list element, and with the other members and elements read as usual.
  ModelsSearchResult r;
  ASSERT_FALSE(decodeJSON(r, R"({"data": [{"ID": "d1"}, {"ID": "x", "name": "n", "ID": "d2"}],
                                 "computing": [{"ID": "c1"}]})"));
  ASSERT_EQ(r.Data.size(), 2u);
  EXPECT_EQ(r.Data[1].ID, "d2");
  EXPECT_EQ(r.Data[1].Name, "n");
  ASSERT_EQ(r.Computing.size(), 1u);

  // Malformed text after a repeated key still leaves the target untouched.
  ModelsDataModel kept;
  kept.ID = "kept";
  EXPECT_EQ(decodeJSON(kept, R"({"ID": "a", "ID": "b",})").Error(), "json: syntax error");
  EXPECT_EQ(kept.ID, "kept");
}

}  // namespace
}  // namespace swagger
