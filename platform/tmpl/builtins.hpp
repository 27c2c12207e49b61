// The functions every template has: and or not len index eq ne lt le gt ge print printf
// html urlquery.
#pragma once

#include "platform/tmpl/value.hpp"

#include <span>
#include <string>
#include <string_view>

namespace platform::tmpl::detail {

using builtin_fn = value (*)(std::span<const value> args, std::string& error);

// and/or are evaluated by the executor, which stops at the deciding operand.
enum class builtin_kind : std::uint8_t { plain, and_op, or_op };

// html and urlquery already escape; the contextual escaper takes that into account.
enum class predefined_escaper : std::uint8_t { none, html, urlquery };

struct builtin {
  std::string_view name;
  builtin_fn fn;  // null for and/or
  builtin_kind kind;
  predefined_escaper escaper;
  int min_args;
  int max_args;  // -1: any number
};

const builtin* find_builtin(std::string_view name);

}  // namespace platform::tmpl::detail
