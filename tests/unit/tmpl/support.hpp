// Helpers shared by the template engine tests.
#pragma once

#include "platform/tmpl/engine.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tmpl_test {

namespace tmpl = platform::tmpl;

// A record type as an application would define one.
struct person {
  std::string name;
  std::int64_t age = 0;
  std::vector<std::string> tags;
};

inline bool record_field(const std::shared_ptr<const person>& self, std::string_view name,
                         tmpl::value& out) {
  if (name == "Name") {
    out = self->name;
  } else if (name == "Age") {
    out = self->age;
  } else if (name == "Tags") {
    tmpl::list l(self->tags.begin(), self->tags.end());
    out = std::move(l);
  } else {
    return false;
  }
  return true;
}

inline std::string_view record_type_name(const person*) { return "person"; }

struct result {
  std::string output;
  std::string error;  // parse, finish or execution error
};

// Adds each (name, text), finishes, and executes entry with data.
inline result render_files(const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& entry, const tmpl::value& data,
                           const tmpl::function_table& functions = {}) {
  tmpl::template_set set(functions);
  result r;
  for (const auto& [name, text] : files)
    if (!set.add(name, text, r.error)) return r;
  if (!set.finish(r.error)) return r;
  r.error = set.execute(entry, data, r.output);
  return r;
}

inline result render(const std::string& text, const tmpl::value& data = {},
                     const tmpl::function_table& functions = {}) {
  return render_files({{"t.tpl", text}}, "t.tpl", data, functions);
}

}  // namespace tmpl_test
