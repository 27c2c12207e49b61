// The demo catalog assembled on the platform HTTP server.
#pragma once

#include <memory>
#include <string>

#include "demo/catalog/catalog_service.hpp"
#include "demo/catalog/catalog_store.hpp"
#include "demo/catalog/options.hpp"
#include "demo/catalog/workspace_store.hpp"

namespace platform::http {
class server;
}

namespace catalog_demo {

class demo_server {
 public:
  // Loads the data and the workspace and opens the listening socket; nullptr with an error
  // text when any of it fails.
  static std::unique_ptr<demo_server> open(const demo_options& options, std::string& error);
  ~demo_server();

  unsigned short port() const;
  std::string url() const;  // http://<address>:<port>

  void run();    // serves until stop()
  void start();  // serves on background threads
  void stop();

 private:
  demo_server(const demo_options& options, catalog_store store);

  demo_options options_;
  catalog_store store_;
  workspace_store workspace_;
  std::unique_ptr<catalog_service> service_;
  std::unique_ptr<platform::http::server> server_;
};

}  // namespace catalog_demo
