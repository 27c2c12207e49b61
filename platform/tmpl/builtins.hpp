// The functions every template has: and or not len index slice eq ne lt le gt ge print
// printf println html js urlquery.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/tmpl/value.hpp"

namespace platform::tmpl::detail {

using builtin_fn = value (*)(std::span<const value> args, std::string& error);

// and/or are evaluated by the executor, which stops at the deciding operand; index too, which
// reads the element where it is instead of copying it. not is a plain function that a
// condition decides without building its value.
enum class builtin_kind : std::uint8_t { plain, and_op, or_op, index_op, not_op };

// A comparison (eq, ne, lt, le, gt, ge) of two operands read where they lie: its truth, or
// nullopt with error set.
using binary_test = std::optional<bool> (*)(const value& a, const value& b, std::string& error);

// html and urlquery already escape; the contextual escaper takes that into account.
enum class predefined_escaper : std::uint8_t { none, html, urlquery };

struct builtin {
  std::string_view name;
  builtin_fn fn;  // null for and, or and index
  builtin_kind kind;
  predefined_escaper escaper;
  int min_args;
  int max_args;       // -1: any number
  binary_test test2;  // comparisons: the same test of exactly two operands
};

const builtin* find_builtin(std::string_view name);

// One step of index: the element of current at key (a list position, a map key or a record
// field name), where it lives, or in computed when a record computes that field or current
// is a text (whose bytes index gives as integers). A missing
// map key gives null. Null with error set when current can't be indexed by key.
const value* index_step(const value& current, const value& key, value& computed,
                        std::string& error);

}  // namespace platform::tmpl::detail
