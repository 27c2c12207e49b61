// Failure pages (404, 405, 502, ...): rendered through the application's failure template in
// the site frame, or, when there is none or it fails, as a small built-in page.
#pragma once

#include <string>

#include "platform/http/server.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/web/failure.hpp"
#include "platform/web/page_frame.hpp"

namespace platform::web {

// "Not Found" for 404; "Error" for a status without a standard phrase.
std::string reason_phrase(unsigned status);

// The built-in page: self-contained HTML titled with the failure's title.
http::server_response plain_failure_page(const failure& f);

class failure_pages {
 public:
  // templates may be null and template_name empty: every page is then the built-in one.
  failure_pages(const tmpl::template_set* templates, std::string template_name, page_frame frame);

  // The template sees "Status", "Title", "Message", "Retry", "Back", "BackLabel", "SearchBox"
  // (true when the page offers a search box), "SearchWord" and "FailurePage" (true) beside the
  // frame's keys. An execution error is logged and answered with the built-in page.
  http::server_response render(const failure& f, const frame_request& request) const;
  http::server_response render(unsigned status) const { return render(failure(status), nullptr); }

 private:
  const tmpl::template_set* templates_;
  std::string template_name_;
  page_frame frame_;
};

}  // namespace platform::web
