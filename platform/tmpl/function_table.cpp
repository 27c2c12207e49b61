/*
 * Keeps template functions by name; adding a name again replaces its function, and an unknown name
 * finds null.
 */
#include "platform/tmpl/engine.hpp"

namespace platform::tmpl {

void function_table::add(std::string name, function f) {
  functions_.insert_or_assign(std::move(name), std::move(f));
}

const function* function_table::find(std::string_view name) const {
  auto it = functions_.find(name);
  return it == functions_.end() ? nullptr : &it->second;
}

}  // namespace platform::tmpl
