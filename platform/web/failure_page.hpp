// Failure pages (404, 405, 502, ...): rendered through the application's failure template in
// the site frame, or, when there is none or it fails, as a small built-in page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/server.hpp"
#include "platform/i18n/catalogs.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/web/failure.hpp"
#include "platform/web/page_frame.hpp"
#include "platform/web/page_templates.hpp"

namespace platform::web {

// "Not Found" for 404; "Error" for a status without a standard phrase.
std::string reason_phrase(unsigned status);

// The built-in page: self-contained HTML titled with the failure's title.
http::server_response plain_failure_page(const failure& f);

// A failure answered in a namespace's own format (an API's JSON) rather than as a page.
using failure_answerer = std::function<http::server_response(const failure&)>;

class failure_pages {
 public:
  // templates may be null and template_name empty: every page is then the built-in one.
  failure_pages(const page_templates* templates, std::string template_name, page_frame frame);

  // The template, in the request's language, sees "Status", "Title", "Message", "Retry",
  // "Back", "BackLabel", "SearchBox" (true when the page offers a search box), "SearchWord",
  // "FailurePage" (true) and "Lang" beside the frame's keys. An execution error is logged and
  // answered with the built-in page.
  http::server_response render(const failure& f, const frame_request& request) const;
  http::server_response render(unsigned status) const { return render(failure(status), nullptr); }

  // Failures of requests whose raw path is prefix or lies below it ("/api/v1") are answered
  // by answerer; the first registered prefix that holds the path wins.
  void answer_under(std::string prefix, failure_answerer answerer);
  // The answer to a failure of a request for raw_path: a namespace's, else the page.
  http::server_response render_at(std::string_view raw_path, const failure& f,
                                  const frame_request& request) const;

 private:
  const page_templates* templates_;
  std::string template_name_;
  page_frame frame_;
  std::vector<std::pair<std::string, failure_answerer>> namespaces_;
};

}  // namespace platform::web
