// The template engine: Go-style {{ }} actions, escaped by HTML context at parse time.
#pragma once

#include "platform/tmpl/value.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tmpl {

// A template function: takes its arguments, returns a value, or sets error (non-empty) to
// fail the execution.
using function = std::function<value(std::span<const value> args, std::string& error)>;

class function_table {
 public:
  void add(std::string name, function f);
  // A function whose value depends on its arguments alone: a call whose arguments are all
  // literals is made once, when the template is parsed, and its value stands in the template
  // (an error then fails the parse).
  void add_constant(std::string name, function f);
  const function* find(std::string_view name) const;
  bool is_constant(std::string_view name) const;

 private:
  struct entry {
    function fn;
    bool constant = false;
  };
  std::map<std::string, entry, std::less<>> functions_;
};

class template_set {
 public:
  explicit template_set(const function_table& functions);
  ~template_set();
  template_set(template_set&&) noexcept;
  template_set& operator=(template_set&&) noexcept;

  // Parses one file's text under its template name ("index.tpl", "user/page.tpl").
  // False with an error text ("index.tpl:12: unexpected {{end}}") on a parse error.
  bool add(std::string name, std::string_view text, std::string& error);

  // Loads every file below dir whose name ends in "." and one of the extensions; names are
  // paths relative to dir with "/" separators. A missing dir loads nothing and succeeds; an
  // unreadable one, or a parse error, fails with an error text.
  bool load_directory(const std::filesystem::path& dir, std::span<const std::string> extensions,
                      std::string& error);

  // Resolves {{template}} references across files; call once after adding everything.
  bool finish(std::string& error);

  bool contains(std::string_view name) const;

  // Executes the named template with data, appending the output to out. Returns an empty
  // text on success, else the execution error (out then holds a partial page).
  std::string execute(std::string_view name, const value& data, std::string& out) const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace platform::tmpl
