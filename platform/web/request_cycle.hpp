// The cycle of one request: static files, form body, session, route, controller, render.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <filesystem>

#include "platform/http/server.hpp"
#include "platform/ops/trace_context.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/web/failure_page.hpp"
#include "platform/web/page_frame.hpp"
#include "platform/web/page_templates.hpp"
#include "platform/web/router.hpp"
#include "platform/web/session.hpp"
#include "platform/web/static_files.hpp"

namespace platform::web {

// What the cycle reads; all of it is read-only while serving, but for the session store.
struct cycle_parts {
  const router* routes = nullptr;
  const page_templates* templates = nullptr;      // null: no template exists
  session_backend* sessions = nullptr;            // null: sessions are off
  const static_files* statics = nullptr;          // null: no static files
  std::filesystem::path spool_directory;          // for multipart file parts
  const failure_pages* failures = nullptr;        // null: the built-in pages
  const page_frame* frame = nullptr;              // null: pages get no frame data
  // The scheme the browser used, when a trusted proxy named it ("https" gets Secure cookies
  // and must be an Origin's scheme); empty: unknown.
  std::string_view scheme;
  // Receives the pattern of the route that answered, "static" for a static file; left as it
  // is when none did.
  std::string_view* route_label = nullptr;
  // The request's trace (its id in the logs, the traceparent of the calls it makes); null: none.
  const ops::trace_context* trace = nullptr;
  std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
};

asio::awaitable<http::server_response> handle_request(cycle_parts parts,
                                                      http::server_request& request);

}  // namespace platform::web
