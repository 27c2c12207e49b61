/*
 * Flattens an INI file into one map: port=80 under [web] becomes "web.port" with the text "80",
 * while a top-level entry keeps its bare name.
 */
#include "platform/conf/ini.hpp"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

namespace platform::conf {

std::optional<ini_values> read_ini_file(const std::filesystem::path& path, std::string& error) {
  namespace pt = boost::property_tree;
  pt::ptree tree;
  try {
    // Throws the same type for a file it cannot open as for a malformed one, so both give nullopt.
    pt::ini_parser::read_ini(path.string(), tree);
  } catch (const pt::ini_parser_error& e) {
    error = e.what();
    return std::nullopt;
  }
  ini_values values;
  for (const auto& [name, node] : tree) {
    if (node.empty()) {
      values[name] = node.data();
    } else {
      for (const auto& [inner, leaf] : node) values[name + "." + inner] = leaf.data();
    }
  }
  return values;
}

}  // namespace platform::conf
