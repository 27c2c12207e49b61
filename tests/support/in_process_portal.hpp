// The portal built in-process as the program builds it, from the source tree's views/, static/
// and swagger/, on a free loopback port, with everything it logs or prints captured instead
// of written.
#pragma once

#include "platform/http/client.hpp"
#include "platform/log/log.hpp"
#include "platform/web/application.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The source tree (ZUSCOUT_SOURCE_DIR, set by CTest).
std::filesystem::path source_dir();

// 127.0.0.1, any free port, two threads: tests change what they need before the portal starts.
platform::web::settings portal_settings();

struct captured_line {
  platform::log::stream stream;
  std::string text;
};

class in_process_portal {
 public:
  // deployment holds views/, static/ and swagger/.
  explicit in_process_portal(platform::web::settings settings = portal_settings(),
                             const std::filesystem::path& deployment = source_dir());
  ~in_process_portal();
  in_process_portal(const in_process_portal&) = delete;
  in_process_portal& operator=(const in_process_portal&) = delete;

  unsigned short port() const;
  std::string url(std::string_view target) const;  // http://127.0.0.1:<port><target>

  // The lines captured since the last call (start-up lines are dropped).
  std::vector<captured_line> take_lines();

 private:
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

// Points the shared catalog client at 127.0.0.1:<port>, with a test token.
void use_catalog_port(unsigned short port);

// The texts of captured lines, of every stream or of one.
std::vector<std::string> texts(const std::vector<captured_line>& lines);
std::vector<std::string> texts(const std::vector<captured_line>& lines, platform::log::stream only);

// The warnings among log lines, without their time stamps and marks.
std::vector<std::string> warnings(const std::vector<std::string>& lines);

}  // namespace test_support
