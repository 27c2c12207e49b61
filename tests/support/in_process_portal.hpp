// The portal built in-process as the program builds it, from the source tree's views/, static/
// and swagger/, on a free loopback port, with everything it logs or prints captured instead
// of written.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "models/config.hpp"
#include "platform/http/client.hpp"
#include "platform/log/log.hpp"
#include "platform/web/application.hpp"
#include "store/work_store.hpp"

namespace test_support {

// The source tree and the build tree (ZUSCOUT_SOURCE_DIR and ZUSCOUT_BUILD_DIR, set by CTest).
std::filesystem::path source_dir();
std::filesystem::path build_dir();

// 127.0.0.1, any free port, two threads, the hosts "x" and "portal.test" allowed beside the
// portal's own: tests change what they need before the portal starts.
platform::web::settings portal_settings();

// What the portal wrote, by stream, in order.
struct printed_lines {
  std::vector<std::string> out;  // standard output: the log and the printed lines
  std::vector<std::string> err;  // standard error
};

// What a test portal is built from.
struct portal_setup {
  platform::web::settings web = portal_settings();
  std::filesystem::path deployment = source_dir();  // holds views/, static/ and swagger/
  std::filesystem::path catalogs = build_dir() / "locale";  // the compiled message catalogs
  models::Config catalog{};                         // where its catalog is: catalog_at
  models::PortalSettings site{};                    // its pages' and sign-in's settings
  std::shared_ptr<store::work_store> store{};       // users' own work; none: their pages 503
};

class in_process_portal {
 public:
  explicit in_process_portal(portal_setup setup = {});
  ~in_process_portal();
  in_process_portal(const in_process_portal&) = delete;
  in_process_portal& operator=(const in_process_portal&) = delete;

  unsigned short port() const;
  std::string url(std::string_view target) const;  // http://127.0.0.1:<port><target>
  std::size_t session_count() const { return app_->session_count(); }

  // One request on a fresh connection (test_support::exchange), redirects not followed. A
  // request with a body sends it as a urlencoded form.
  platform::http::client_response send(std::string method, std::string_view target,
                                       std::string form_body = "", bool has_body = false) const;
  platform::http::client_response get(std::string_view target) const;
  // The Cookie header ("zuscoutsession=...") of a session as a sign-in with the provider
  // issuer would have left it for login and subject.
  std::string signed_in_cookie(const std::string& issuer, const std::string& subject,
                               const std::string& login);
  platform::http::client_response post_form(std::string_view target, std::string body = "") const;

  // What was captured since the last take (start-up lines are dropped): by stream; the texts
  // of every stream; or the warnings among them, without their time stamps and marks.
  printed_lines take_printed();
  std::vector<std::string> take_texts();
  std::vector<std::string> take_warnings();

 private:
  struct captured_line {
    platform::log::stream stream;
    std::string text;
  };
  std::vector<captured_line> take_lines();

  std::unique_ptr<platform::web::application> app_;
  std::mutex mutex_;
  std::vector<captured_line> lines_;
};

// A new directory under /tmp that becomes the working directory (where the portal writes
// graph.xml); the previous one comes back and the new one is removed at the end.
class temporary_working_directory {
 public:
  explicit temporary_working_directory(const std::string& prefix);
  ~temporary_working_directory();
  temporary_working_directory(const temporary_working_directory&) = delete;
  temporary_working_directory& operator=(const temporary_working_directory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_, path_;
};

// A catalog at 127.0.0.1:<port>, called with a test token.
models::Config catalog_at(unsigned short port);

// The portal's settings with its sign-in pointed at a provider on <host>:5556 (the issuer
// http://<host>:5556/dex), the callback http://<host>:8080/oidc-callback and the client secret.
models::PortalSettings sign_in_at(const std::string& host, std::string client_secret);

}  // namespace test_support
