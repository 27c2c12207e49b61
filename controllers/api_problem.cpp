#include "controllers/api_problem.hpp"

#include <array>
#include <boost/json/serialize.hpp>
#include <string>

namespace controllers {

namespace {

constexpr std::array<HeaderField, 2> kCrossOrigin{{
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Expose-Headers", "ETag, Link"},
}};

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

}  // namespace

std::span<const HeaderField> ApiCrossOriginHeaders() { return kCrossOrigin; }
std::span<const HeaderField> ApiPreflightHeaders() { return kPreflight; }

boost::json::object ProblemJSON(unsigned status, std::string_view detail) {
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
