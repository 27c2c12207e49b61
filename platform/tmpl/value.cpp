/*
 * Decides whether a value counts as true by visiting the alternative it holds.
 */
#include "platform/tmpl/value.hpp"

namespace platform::tmpl {

bool truthy(const value& v) {
  struct visitor {
    bool operator()(std::monostate) const { return false; }
    bool operator()(bool b) const { return b; }
    bool operator()(std::int64_t i) const { return i != 0; }
    bool operator()(double d) const { return d != 0.0; }
    bool operator()(const std::string& s) const { return !s.empty(); }
    // A null text pointer becomes monostate in value's constructor, so it needs no test here;
    // list, map and record pointers are stored as given and may be null.
    bool operator()(const std::shared_ptr<const std::string>& s) const { return !s->empty(); }
    bool operator()(const std::shared_ptr<const list>& l) const { return l && !l->empty(); }
    bool operator()(const std::shared_ptr<const map>& m) const { return m && !m->empty(); }
    bool operator()(const std::shared_ptr<const record>& r) const { return r != nullptr; }
  };
  return std::visit(visitor{}, v.raw());
}

}  // namespace platform::tmpl
