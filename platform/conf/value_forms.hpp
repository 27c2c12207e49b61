// The usual forms of setting values, for the rows of a setting_table. Each takes the field it
// sets as a callable that returns a pointer to it in the target.
#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/conf/setting_table.hpp"

namespace platform::conf {

// Decimal digits only, within [low, high].
bool parse_whole_number(std::string_view text, std::uint64_t low, std::uint64_t high,
                        std::uint64_t& out);

// A whole number within [low, high], stored in the field's own type; `type` names its unit.
template <class Target, class Field>
value_form<Target> whole_number(std::string type, std::uint64_t low, std::uint64_t high,
                                Field field) {
  return {std::move(type), std::to_string(low) + "-" + std::to_string(high),
          [=](Target& t, std::string_view text, std::string&) {
            std::uint64_t n = 0;
            if (!parse_whole_number(text, low, high, n)) return false;
            auto& target = *field(t);
            target = static_cast<std::remove_reference_t<decltype(target)>>(n);
            return true;
          }};
}

// A whole number of Unit (std::chrono::seconds, ...) within [low, high].
template <class Unit, class Target, class Field>
value_form<Target> duration(std::string type, std::uint64_t low, std::uint64_t high, Field field) {
  return {std::move(type), std::to_string(low) + "-" + std::to_string(high),
          [=](Target& t, std::string_view text, std::string&) {
            std::uint64_t n = 0;
            if (!parse_whole_number(text, low, high, n)) return false;
            *field(t) = Unit(static_cast<typename Unit::rep>(n));
            return true;
          }};
}

// "true" or "false".
template <class Target, class Field>
value_form<Target> flag(Field field) {
  return {"true or false", "", [=](Target& t, std::string_view text, std::string&) {
            if (text != "true" && text != "false") return false;
            *field(t) = text == "true";
            return true;
          }};
}

// One of a few words, stored as text.
template <class Target, class Field>
value_form<Target> choice(std::initializer_list<std::string_view> words, Field field) {
  std::string type;
  std::vector<std::string> kept;
  for (auto word : words) {
    type += type.empty() ? "" : (kept.size() + 1 == words.size() ? " or " : ", ");
    type += word;
    kept.emplace_back(word);
  }
  return {std::move(type), "", [=](Target& t, std::string_view text, std::string&) {
            for (const auto& word : kept) {
              if (word != text) continue;
              *field(t) = word;
              return true;
            }
            return false;
          }};
}

// Any text, stored as it is; `type` says what it names ("text", "host:port", ...).
template <class Target, class Field>
value_form<Target> text(std::string type, Field field) {
  return {std::move(type), "", [=](Target& t, std::string_view value, std::string&) {
            *field(t) = std::string(value);
            return true;
          }};
}

}  // namespace platform::conf
