/*
 * Answers the API's requests with JSON data or problem details, with headers that fit who may read
 * them. AnswerApiData and AnswerApiProblem call SetReaders first, then set the status and the
 * body. ApiFailureAnswer has no controller to work on, so it fills a response of its own with the
 * same cross-origin headers. ProblemJSON gives both error paths their body.
 */
#include "controllers/api_problem.hpp"

#include <array>
#include <boost/json/serialize.hpp>
#include <string>

#include "platform/web/asset_names.hpp"
#include "platform/web/entity_tag.hpp"

namespace controllers {

namespace {

// Browsers hide ETag and Link from scripts of another origin unless they are exposed here.
constexpr std::array<HeaderField, 2> kCrossOrigin{{
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Expose-Headers", "ETag, Link"},
}};

// If-None-Match has to be listed, or a script of another origin could not send an ETag back to
// revalidate its copy.
constexpr std::array<HeaderField, 5> kPreflight{{
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Allow-Methods", "GET, HEAD"},
    {"Access-Control-Allow-Headers",
     "Accept, Accept-Language, Authorization, Content-Type, If-None-Match"},
    {"Access-Control-Expose-Headers", "ETag, Link"},
    {"Access-Control-Max-Age", "86400"},
}};

std::string_view UsualDetail(unsigned status) {
  switch (status) {
    case 400:
      return "The request's path or query could not be read.";
    case 404:
      return "No such API path.";
    case 405:
      return "The API only reads: this path answers the methods named in Allow.";
    case 413:
      return "The API takes no request body this large.";
    case 503:
      return "The API cannot answer just now; please try again in a moment.";
    default:
      return "The request could not be answered.";
  }
}

// An account's answer returns before the cross-origin loop, and shared_cache is then ignored: it
// applies to ApiReaders::anyone only.
void SetReaders(platform::web::controller& c, ApiReaders readers, std::string_view shared_cache) {
  if (readers == ApiReaders::account) {
    c.set_header("Cache-Control", "private, no-store");
    return;
  }
  for (const auto& [name, value] : kCrossOrigin) c.set_header(name, value);
  c.set_header("Cache-Control", shared_cache);
}

}  // namespace

void AnswerApiData(platform::web::controller& c, const boost::json::value& body,
                   ApiReaders readers) {
  // Catalog data changes at any time: a copy may be kept, but is asked for again each time.
  SetReaders(c, readers, "no-cache");
  // The tag is a digest of this exact text, so a change in member order alone also gives a new
  // ETag.
  std::string text = boost::json::serialize(body);
  // Weak: the same answer may go out gzipped.
  const std::string etag = "W/\"" + platform::web::content_digest(text) + "\"";
  c.set_header("ETag", etag);
  // The cache and ETag headers are set by now, so the 304 carries them too, without a body.
  if (platform::web::none_match_names(c.header("If-None-Match"), etag)) {
    c.set_status(304);
    return;
  }
  c.set_status(200);
  c.write_body(std::move(text), "application/json");
}

void AnswerApiProblem(platform::web::controller& c, unsigned status, std::string_view detail,
                      ApiReaders readers) {
  SetReaders(c, readers, "no-store");
  c.set_status(status);
  c.write_body(boost::json::serialize(ProblemJSON(status, detail)), kProblemType);
}

std::span<const HeaderField> ApiCrossOriginHeaders() { return kCrossOrigin; }
std::span<const HeaderField> ApiPreflightHeaders() { return kPreflight; }

boost::json::object ProblemJSON(unsigned status, std::string_view detail) {
  // UsualDetail returns literals, so the view stays valid. A 413 with no detail says "The API
  // takes no request body this large." in both "detail" and "error".
  if (detail.empty()) detail = UsualDetail(status);
  return {{"type", "about:blank"},
          {"title", platform::web::reason_phrase(status)},
          {"status", status},
          {"detail", detail},
          {"error", detail}};
}

platform::http::server_response ApiFailureAnswer(const platform::web::failure& f) {
  platform::http::server_response res;
  res.status = f.status;
  for (const auto& [name, value] : kCrossOrigin) res.headers.set(name, value);
  res.headers.set("Content-Type", kProblemType);
  res.headers.set("Cache-Control", "no-store");
  res.body = boost::json::serialize(ProblemJSON(f.status, f.message));
  return res;
}

}  // namespace controllers
