/*
 * Turns a failure into a complete HTTP response. render_at first looks for a registered namespace
 * that holds the path and otherwise calls render, which fills the application's template. render
 * falls back to plain_failure_page when there is no template to use or its execution fails; that
 * page is built from the failure alone, so it needs neither templates nor frame. answer_under
 * extends the list that render_at walks without a lock, so registration must be finished before
 * requests are served concurrently.
 */
#include "platform/web/failure_page.hpp"

#include <boost/beast/http/status.hpp>

#include "platform/log/log.hpp"
#include "platform/web/html.hpp"

namespace platform::web {

namespace {

namespace bhttp = http::beast::http;

// Shared by the template page and the built-in one, so both carry the failure's status and the
// same caching rule.
http::server_response html_answer(unsigned status, std::string body) {
  http::server_response res;
  res.status = status;
  res.headers.set(bhttp::field::content_type, "text/html; charset=utf-8");
  // A failure page may show who is signed in, and is never worth keeping.
  res.headers.set(bhttp::field::cache_control, "no-store");
  res.body = std::move(body);
  return res;
}

std::string title_of(const failure& f) { return f.title.empty() ? reason_phrase(f.status) : f.title; }

}  // namespace

std::string reason_phrase(unsigned status) {
  // The phrases of the statuses failure pages answer with, marked for translation, as their
  // titles are shown in the page's language; the others are as HTTP names them.
  static constexpr std::pair<unsigned, const char*> titles[] = {
      {400, i18n::N_("Bad Request")},
      {403, i18n::N_("Forbidden")},
      {404, i18n::N_("Not Found")},
      {405, i18n::N_("Method Not Allowed")},
      {408, i18n::N_("Request Timeout")},
      {411, i18n::N_("Length Required")},
      {413, i18n::N_("Payload Too Large")},
      {414, i18n::N_("URI Too Long")},
      {415, i18n::N_("Unsupported Media Type")},
      {421, i18n::N_("Misdirected Request")},
      {431, i18n::N_("Request Header Fields Too Large")},
      {500, i18n::N_("Internal Server Error")},
      {501, i18n::N_("Not Implemented")},
      {502, i18n::N_("Bad Gateway")},
      {503, i18n::N_("Service Unavailable")},
      {504, i18n::N_("Gateway Timeout")},
      {505, i18n::N_("HTTP Version Not Supported")},
  };
  for (const auto& [code, title] : titles)
    if (code == status) return title;
  // Beast returns a placeholder text for a code it does not know, which must not reach a reader:
  // 409 gives "Conflict", but 299 gives "Error".
  std::string reason(bhttp::obsolete_reason(static_cast<bhttp::status>(status)));
  return reason == "<unknown-status>" ? i18n::N_("Error") : reason;
}

http::server_response plain_failure_page(const failure& f) {
  // Escaped once, then used in both the page title and the heading. The texts are untranslated
  // here, hence the fixed English language of the page. failure(404) shows "404 Not Found" and no
  // paragraph below it.
  const std::string title = html_escape(title_of(f));
  std::string body =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      title +
      "</title>\n<style>body{font-family:sans-serif;margin:3em auto;max-width:40em;padding:0 1em;"
      "color:#333}h1{font-size:1.6em}</style>\n</head>\n<body>\n<main>\n<h1>" +
      std::to_string(f.status) + " " + title + "</h1>\n";
  if (!f.message.empty()) body += "<p>" + html_escape(f.message) + "</p>\n";
  if (!f.retry.empty()) body += "<p><a href=\"" + html_escape(f.retry) + "\">Try again</a></p>\n";
  if (!f.back.empty())
    body +=
        "<p><a href=\"" + html_escape(f.back) + "\">" + html_escape(f.back_label) + "</a></p>\n";
  body += "</main>\n</body>\n</html>\n";
  return html_answer(f.status, std::move(body));
}

// The templates are kept as a plain pointer and not owned, so they must outlive this object.
failure_pages::failure_pages(const page_templates* templates, std::string template_name,
                             page_frame frame)
    : templates_(templates), template_name_(std::move(template_name)), frame_(std::move(frame)) {}

http::server_response failure_pages::render(const failure& f, const frame_request& request) const {
  if (!templates_ || template_name_.empty()) return plain_failure_page(f);
  const tmpl::template_set& templates = templates_->for_language(request.language);
  if (!templates.contains(template_name_)) return plain_failure_page(f);
  // SearchBox tells an empty search from none: a search_word of "" gives true and "", an unset one
  // gives false and "".
  tmpl::map data{{"Status", static_cast<std::int64_t>(f.status)},
                 {"Title", title_of(f)},
                 {"Message", f.message},
                 {"Retry", f.retry},
                 {"Back", f.back},
                 {"BackLabel", f.back_label},
                 {"SearchBox", f.search_word.has_value()},
                 {"SearchWord", f.search_word.value_or("")},
                 {"FailurePage", true}};
  templates_->add_language(data, request.language);
  // The frame runs after the failure's keys are in place. It is optional and is skipped when
  // empty.
  if (frame_) frame_(data, request);
  std::string out;
  // The output goes to a local string, so a template that fails halfway leaves nothing in the
  // answer. Only data is moved away; f is still whole for the built-in page.
  if (auto error = templates.execute(template_name_, tmpl::value(std::move(data)), out);
      !error.empty()) {
    log::error("failure page \"" + template_name_ + "\": " + error);
    return plain_failure_page(f);
  }
  return html_answer(f.status, std::move(out));
}

// Order counts: register "/api/v1" before "/api", or the shorter prefix takes its requests.
void failure_pages::answer_under(std::string prefix, failure_answerer answerer) {
  namespaces_.emplace_back(std::move(prefix), std::move(answerer));
}

http::server_response failure_pages::render_at(std::string_view raw_path, const failure& f,
                                               const frame_request& request) const {
  for (const auto& [prefix, answerer] : namespaces_) {
    // The prefix must end at a segment boundary: "/api/v1" holds "/api/v1" and "/api/v1/x" but not
    // "/api/v10". The size test comes first so that the index stays in range. Give prefixes
    // without a trailing slash, since the slash is looked for after them.
    if (raw_path.starts_with(prefix) &&
        (raw_path.size() == prefix.size() || raw_path[prefix.size()] == '/'))
      return answerer(f);
  }
  return render(f, request);
}

}  // namespace platform::web
