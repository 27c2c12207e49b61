/*
 * Builds a small HTML answer from a status code alone, with its style inline, so it needs no
 * template or static file.
 */
#include "platform/web/error_page.hpp"

#include <boost/beast/http/status.hpp>
#include <string>

namespace platform::web {

http::server_response error_page(unsigned status) {
  namespace bhttp = http::beast::http;
  std::string reason(bhttp::obsolete_reason(static_cast<bhttp::status>(status)));
  // Beast returns this marker for codes it does not know, and its angle brackets would read as a
  // tag in the page; 799 shows as "799 Error".
  if (reason == "<unknown-status>") reason = "Error";
  std::string code = std::to_string(status);
  http::server_response res;
  res.status = status;
  res.headers.set(bhttp::field::content_type, "text/html; charset=utf-8");
  res.body =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + reason +
      "</title>\n<style>body{font-family:sans-serif;margin:3em auto;max-width:40em;color:#333}"
      "h1{font-size:1.6em}</style>\n</head>\n<body>\n<h1>" +
      code + " " + reason + "</h1>\n</body>\n</html>\n";
  return res;
}

}  // namespace platform::web
