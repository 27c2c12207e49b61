// The value reader of JSON decoding (internal to record_json_read.cpp): it keeps the stack of
// records and lists being filled and stores each value the parser, or a walk of a parsed
// tree, hands it.
#pragma once

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/record_json_read.hpp"
#include "api-client/zu-catalog/record_kinds.hpp"
#include "platform/text/ascii.hpp"

namespace swagger::detail {

// Keys are short: compared in words, the last one overlapping, instead of byte by byte (whose
// loop ends at a different place for every key) or by a call to memcmp.
template <class Word>
inline Word word_at(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <class Word>
inline bool same_words(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i + sizeof(Word) < n; i += sizeof(Word)) {
    if (word_at<Word>(a + i) != word_at<Word>(b + i)) return false;
  }
  return word_at<Word>(a + n - sizeof(Word)) == word_at<Word>(b + n - sizeof(Word));
}

inline bool same_key(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8) return same_words<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4) return same_words<std::uint32_t>(a.data(), b.data(), n);
  if (n >= 2) return same_words<std::uint16_t>(a.data(), b.data(), n);
  return n == 0 || a[0] == b[0];
}

// Where the next value goes.
struct json_slot {
  json_target target;
  void* out = nullptr;
  std::string_view key;  // the field's key; empty for list elements and the root
};

// The value reader both event sources drive: the parser directly, or a walk of a parsed tree.
class json_value_reader {
 public:
  json_value_reader(json_target root, void* out, std::string_view root_label, bool direct)
      : root_{root, out, {}}, root_label_(root_label), direct_(direct) {
    frames_.reserve(16);
  }

  bool skipping() const { return skip_depth_ != 0; }
  bool repeated() const { return repeated_; }
  const std::string& failure() const { return failure_; }

  void on_null() {
    if (!skipping()) next_slot();
  }

  void on_bool(bool b) {
    if (skipping()) return;
    const json_slot s = next_slot();
    if (s.target.shape == json_shape::boolean) {
      *static_cast<bool*>(s.out) = b;
    } else {
      mismatch(s, "bool");
    }
  }

  void on_string(std::string_view text) {
    if (skipping()) return;
    const json_slot s = next_slot();
    if (s.target.shape == json_shape::string) {
      auto& field = *static_cast<std::string*>(s.out);
      // A field is as a rule empty: made at its size at once, not grown from the empty text.
      if (field.empty())
        field = std::string(text);
      else
        field.assign(text);
    } else {
      mismatch(s, "string");
    }
  }

  // Only numbers without fraction or exponent that fit an int64 can fill an integer field.
  void on_int64(std::int64_t i) {
    if (skipping()) return;
    const json_slot s = next_slot();
    if (s.target.shape == json_shape::int64) {
      *static_cast<std::int64_t*>(s.out) = i;
    } else if (s.target.shape == json_shape::int32 &&
               i >= std::numeric_limits<std::int32_t>::min() &&
               i <= std::numeric_limits<std::int32_t>::max()) {
      *static_cast<std::int32_t*>(s.out) = static_cast<std::int32_t>(i);
    } else {
      mismatch_number(s, boost::json::value(i));
    }
  }

  void on_uint64(std::uint64_t u) {
    if (!skipping()) mismatch_number(next_slot(), boost::json::value(u));
  }

  void on_double(double d) {
    if (!skipping()) mismatch_number(next_slot(), boost::json::value(d));
  }

  void on_object_begin() {
    if (skipping()) {
      ++skip_depth_;
      return;
    }
    const json_slot s = next_slot();
    switch (s.target.shape) {
      case json_shape::record:
        frames_.push_back({s.target.record, s.out, s.key, true});
        return;
      case json_shape::optional_record:
        frames_.push_back({s.target.record, s.target.record->engage(s.out), s.key, true});
        return;
      default:
        mismatch(s, "object");
        skip_depth_ = 1;
    }
  }

  void on_array_begin() {
    if (skipping()) {
      ++skip_depth_;
      return;
    }
    const json_slot s = next_slot();
    switch (s.target.shape) {
      case json_shape::string_list:
        static_cast<std::vector<std::string>*>(s.out)->clear();
        frames_.push_back({nullptr, s.out, s.key, false});
        return;
      case json_shape::record_list:
        s.target.record->clear(s.out);
        frames_.push_back({s.target.record, s.out, s.key, false});
        return;
      default:
        mismatch(s, "array");
        skip_depth_ = 1;
    }
  }

  // Ends an object or an array.
  void on_end() {
    if (skipping()) {
      --skip_depth_;
    } else {
      frames_.pop_back();
    }
  }

  // False when the parser is to stop because the object gave this field before.
  bool on_key(std::string_view key) {
    if (skipping()) return true;
    frame& f = frames_.back();
    const std::size_t i = find_field(f, key);
    if (i == f.record->field_count) {
      key_slot_ = {};
      return true;
    }
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (direct_ && (f.seen & bit)) {
      repeated_ = true;
      return false;
    }
    f.seen |= bit;
    f.last = static_cast<std::uint8_t>(i);
    const json_field& field = f.record->fields[i];
    key_slot_ = {field.target, static_cast<char*>(f.out) + f.record->offsets[i], field.key};
    return true;
  }

 private:
  struct frame {
    const json_record* record;  // of a record, or of a list's elements (null: strings)
    void* out;                  // the record or the list
    std::string_view key;       // the field it fills; empty for list elements and the root
    bool is_record;
    std::uint8_t last = no_field;  // the field of the last key matched
    std::uint64_t seen = 0;        // a record's fields given so far
  };

  static constexpr std::uint8_t no_field = 0xff;

  // The records of a list usually give their members in one order, so the field that came
  // after the same field last time is tried first. Only exact matches are remembered.
  struct key_guess {
    const json_record* record = nullptr;
    std::uint8_t after = no_field;
    std::uint8_t field = 0;
  };

  // The index of the field the key names (exactly, else ignoring case); field_count if none.
  std::size_t find_field(frame& f, std::string_view key) {
    const json_record& r = *f.record;
    key_guess& guess =
        guesses_[(reinterpret_cast<std::uintptr_t>(f.record) / sizeof(json_record) + f.last) %
                 guesses_.size()];
    if (guess.record == f.record && guess.after == f.last &&
        same_key(r.fields[guess.field].key, key))
      return guess.field;
    std::size_t i = 0;
    while (i < r.field_count && !same_key(r.fields[i].key, key)) ++i;
    if (i < r.field_count) {
      guess = {f.record, f.last, static_cast<std::uint8_t>(i)};
      return i;
    }
    i = 0;
    while (i < r.field_count && !platform::text::iequals(r.fields[i].key, key)) ++i;
    return i;
  }

  // The slot of the value that starts now: the root, the field of the last key, or a new
  // list element (null elements too).
  json_slot next_slot() {
    if (frames_.empty()) return root_;
    frame& f = frames_.back();
    if (f.is_record) return key_slot_;
    if (!f.record) {
      auto& list = *static_cast<std::vector<std::string>*>(f.out);
      // Lists of texts are short: one block for the first few instead of one per doubling.
      if (list.empty()) list.reserve(4);
      return {{json_shape::string}, &list.emplace_back(), {}};
    }
    return {{json_shape::record, f.record}, f.record->append(f.out), {}};
  }

  static std::string label(json_target t) {
    switch (t.shape) {
      case json_shape::string:
        return "string";
      case json_shape::boolean:
        return "bool";
      case json_shape::int32:
        return "int32";
      case json_shape::int64:
        return "int64";
      case json_shape::string_list:
        return "[]string";
      case json_shape::record_list:
        return "[]" + std::string(t.record->type_name);
      default:
        return std::string(t.record->type_name);
    }
  }

  // A value of a JSON type the field cannot take: only the first is reported.
  void mismatch(const json_slot& s, std::string_view what) {
    if (s.target.shape == json_shape::ignored || !failure_.empty()) return;
    std::string path(root_label_);
    for (const frame& f : frames_) {
      if (!f.key.empty()) (path += '.') += f.key;
    }
    if (!s.key.empty()) (path += '.') += s.key;
    failure_ = "json: cannot read " + std::string(what) + " into field " + path + " of type " +
               label(s.target);
  }

  void mismatch_number(const json_slot& s, const boost::json::value& number) {
    if (s.target.shape == json_shape::ignored || !failure_.empty()) return;
    mismatch(s, "number " + boost::json::serialize(number));
  }

  const json_slot root_;
  const std::string_view root_label_;
  const bool direct_;
  std::vector<frame> frames_;
  json_slot key_slot_;
  std::size_t skip_depth_ = 0;  // containers entered inside a skipped value
  bool repeated_ = false;
  std::array<key_guess, 64> guesses_{};
  std::string failure_;
};

}  // namespace swagger::detail
