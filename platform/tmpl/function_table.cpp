/*
 * Keeps template functions by name, each with a flag for being constant; adding a name again
 * replaces function and flag together.
 */
#include "platform/tmpl/engine.hpp"

namespace platform::tmpl {

void function_table::add(std::string name, function f) {
  functions_.insert_or_assign(std::move(name), entry{std::move(f), false});
}

void function_table::add_constant(std::string name, function f) {
  functions_.insert_or_assign(std::move(name), entry{std::move(f), true});
}

// Points at the table's own entry; null when the name is unknown.
const function* function_table::find(std::string_view name) const {
  auto it = functions_.find(name);
  return it == functions_.end() ? nullptr : &it->second.fn;
}

bool function_table::is_constant(std::string_view name) const {
  auto it = functions_.find(name);
  return it != functions_.end() && it->second.constant;
}

}  // namespace platform::tmpl
