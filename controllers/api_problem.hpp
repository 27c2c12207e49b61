// How the API under /api/v1 answers beside its data: the cross-origin headers of every answer,
// and errors as problem details (RFC 9457, application/problem+json), each with an "error"
// member as well for the clients that read that.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <span>
#include <string_view>
#include <utility>

#include "platform/http/server.hpp"
#include "platform/web/controller.hpp"
#include "platform/web/failure_page.hpp"

namespace controllers {

using HeaderField = std::pair<std::string_view, std::string_view>;

// On every API answer: any origin may read it, without credentials, and see its validator and
// its paging links.
std::span<const HeaderField> ApiCrossOriginHeaders();
// The answer to a preflight: reading is all the API allows, with the headers a reader sends.
std::span<const HeaderField> ApiPreflightHeaders();

// {"type", "title", "status", "detail", "error"}; an empty detail says what the status means
// for the API.
boost::json::object ProblemJSON(unsigned status, std::string_view detail);
inline constexpr std::string_view kProblemType = "application/problem+json";

// A failure the request cycle meets under /api/v1 (a malformed path, a body too large, ...)
// as problem details with the API's headers.
platform::http::server_response ApiFailureAnswer(const platform::web::failure& f);

// Who may read an answer: anyone from any origin, or only the signed-in account it is about
// (never kept by others, never readable by another origin).
enum class ApiReaders { anyone, account };

// A data answer as JSON with a weak ETag, answered 304 when the reader's copy is current.
void AnswerApiData(platform::web::controller& c, const boost::json::value& body,
                   ApiReaders readers = ApiReaders::anyone);
// An error as problem details.
void AnswerApiProblem(platform::web::controller& c, unsigned status, std::string_view detail,
                      ApiReaders readers = ApiReaders::anyone);

}  // namespace controllers
