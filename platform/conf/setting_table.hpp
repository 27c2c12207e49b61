// A table of settings, one row per key: its name, the form of its value, its default and one
// line of documentation. Reading a settings file or layered sources, refusing unknown keys and
// writing the documents all come from the rows, so a setting is added in one place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/conf/ini.hpp"
#include "platform/conf/layered.hpp"

namespace platform::conf {

// What documents show of a setting.
struct setting_text {
  std::string name;
  std::string type;      // "a whole number", "seconds", "true or false", ...
  std::string range;     // "0-65535"; empty: any value of the type
  std::string fallback;  // the value used when the key is not set, as it would be written
  std::string doc;       // one line
};

// Checks a setting's text and stores it in Target; false (with a reason, or none) when the
// text does not fit.
template <class Target>
using store_function = std::function<bool(Target&, std::string_view text, std::string& why)>;

// The form of a value: its type and range as documents and messages name them, and its store.
template <class Target>
struct value_form {
  std::string type;
  std::string range;
  store_function<Target> store;
};

template <class Target>
struct setting {
  setting(std::string name, std::string fallback, std::string doc, value_form<Target> form)
      : text{std::move(name), std::move(form.type), std::move(form.range), std::move(fallback),
             std::move(doc)},
        store(std::move(form.store)) {}

  setting_text text;
  store_function<Target> store;
};

// The number of single-character insertions, deletions and substitutions from a to b.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The name of the rows nearest to `name` by edit distance (the first of equals).
std::string_view nearest_name(std::string_view name, const std::vector<setting_text>& rows);

// `key = "value": expected <type>, <range> (<why>)`, the parts that are there.
std::string misfit_message(const setting_text& row, std::string_view value, std::string_view why);

// `unknown setting "<key>"; did you mean "<nearest>"?`
std::string unknown_message(std::string_view key, const std::vector<setting_text>& rows);

template <class Target>
class setting_table {
 public:
  explicit setting_table(std::vector<setting<Target>> rows) : rows_(std::move(rows)) {
    for (const auto& row : rows_) texts_.push_back(row.text);
  }

  const std::vector<setting_text>& texts() const { return texts_; }

  // Stores every value of a settings file over what target holds. A key of no row, or a value
  // that does not fit its row, stops the reading: false with the error.
  bool read(const ini_values& values, Target& target, std::string& error) const {
    for (const auto& [key, value] : values) {
      const setting<Target>* row = find(key);
      if (!row) {
        error = unknown_message(key, texts_);
        return false;
      }
      std::string why;
      if (!row->store(target, value, why)) {
        error = misfit_message(row->text, value, why);
        return false;
      }
    }
    return true;
  }

  // Stores each row's text from the layers, or its default where no layer gives text for it.
  // Keys of no row are left alone: other programs may share the sources. A value that does not
  // fit leaves the default, with a warning in the result.
  std::vector<std::string> read(const layered& layers, Target& target) const {
    std::vector<std::string> warnings;
    for (const auto& row : rows_) {
      const boost::json::value* found = layers.find(row.text.name);
      const bool given = found && found->is_string();
      const std::string text = given ? std::string(found->get_string()) : row.text.fallback;
      std::string why;
      if (row.store(target, text, why)) continue;
      warnings.push_back(row.text.name + " \"" + text + "\" is not " + row.text.type +
                         ": keeping " + row.text.fallback);
      row.store(target, row.text.fallback, why);
    }
    return warnings;
  }

 private:
  const setting<Target>* find(std::string_view name) const {
    for (const auto& row : rows_)
      if (row.text.name == name) return &row;
    return nullptr;
  }

  std::vector<setting<Target>> rows_;
  std::vector<setting_text> texts_;
};

}  // namespace platform::conf
