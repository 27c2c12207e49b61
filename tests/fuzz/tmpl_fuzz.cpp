// Template texts: parsing, cross-file resolution and execution end in output or a clear
// error, and page text is never written unescaped. Files are separated by NUL bytes; each is
// added as "tN.tpl" and executed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmpl/engine.hpp"

namespace tmpl = platform::tmpl;

namespace {

// Page text that must never reach the output as it is: every action escapes it.
constexpr std::string_view marker = "<zq\"x\"&'y'>";

const tmpl::value& page_data() {
  static const tmpl::value data = tmpl::map{
      {"s", std::string(marker)},
      {"u", "javascript:alert(1)"},
      {"n", 42},
      {"f", 1.5},
      {"t", true},
      {"z", nullptr},
      {"l", tmpl::list{1, "two", tmpl::map{{"x", "in"}}, tmpl::list{}}},
      {"m", tmpl::map{{"k", "v"}, {"e", tmpl::map{}}}},
  };
  return data;
}

const tmpl::function_table& functions() {
  static const tmpl::function_table table = [] {
    tmpl::function_table t;
    t.add("first", [](std::span<const tmpl::value> args, std::string& error) -> tmpl::value {
      if (args.empty()) {
        error = "first: no argument";
        return {};
      }
      return args[0];
    });
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view input = all;
  std::vector<std::string> names;
  tmpl::template_set set(functions());
  std::string error;
  for (std::size_t n = 0; names.size() < 4; ++n) {
    auto end = input.find('\0');
    names.push_back("t" + std::to_string(n) + ".tpl");
    if (!set.add(names.back(), input.substr(0, end), error)) return 0;
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  if (!set.finish(error)) return 0;
  // Unless the template writes it itself.
  const bool may_show_marker = all.find("zq") != std::string_view::npos;
  for (const auto& name : names) {
    std::string out;
    (void)set.execute(name, page_data(), out);
    if (!may_show_marker && out.find(marker) != std::string::npos) std::abort();
  }
  return 0;
}
