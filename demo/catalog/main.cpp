// zu-catalog-demo: a stand-in for the catalog service, so the portal runs without it.
#include <vector>

#include "demo/catalog/demo_server.hpp"
#include "demo/catalog/options.hpp"
#include "platform/log/log.hpp"

// Exit status 2 means a bad command line, 1 a failure to open the server, 0 the help text or a
// normal stop.
int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  auto options = catalog_demo::parse_options(args, error);
  if (!options) {
    platform::log::print_error_line("zu-catalog-demo: " + error + " (see --help)");
    return 2;
  }
  if (options->help) {
    platform::log::print_line(catalog_demo::usage());
    return 0;
  }
  auto server = catalog_demo::demo_server::open(*options, error);
  if (!server) {
    platform::log::print_error_line("zu-catalog-demo: " + error);
    return 1;
  }
  // Printed only after open has bound the socket, so with --port 0 the line shows the port
  // actually chosen.
  platform::log::print_line("zu-catalog-demo listening on " + server->url());
  server->run();
  return 0;
}
