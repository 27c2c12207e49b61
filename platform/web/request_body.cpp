/*
 * Chooses a parser by the body's media type and appends its results to the caller's lists. A
 * urlencoded body is read from memory, a multipart one from its spooled file. The lists are
 * extended only after the parser has succeeded, so on failure fields and files hold just what they
 * held before.
 */
#include "platform/web/request_body.hpp"

#include "platform/http/multipart.hpp"
#include "platform/text/ascii.hpp"

namespace platform::web {

namespace {

// The media type of a Content-Type value, without its parameters.
std::string_view media_type(std::string_view content_type) {
  auto semicolon = content_type.find(';');
  auto type = content_type.substr(0, semicolon);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  return type;
}

}  // namespace

bool read_form_fields(const http::server_request& request,
                      const std::filesystem::path& spool_directory, http::param_list& fields,
                      std::vector<std::filesystem::path>& files, std::string& error) {
  namespace bhttp = http::beast::http;
  std::string_view content_type = request.head[bhttp::field::content_type];
  auto type = media_type(content_type);
  // Media types compare without regard to case, and the parameters are cut off first, so
  // "Application/X-WWW-Form-Urlencoded; charset=UTF-8" matches.
  if (text::iequals(type, "application/x-www-form-urlencoded")) {
    auto decoded = http::form_decode(request.body, error);
    if (!decoded) return false;
    fields.insert(fields.end(), std::make_move_iterator(decoded->begin()),
                  std::make_move_iterator(decoded->end()));
    return true;
  }
  // A missing Content-Type reads as empty and leaves here too: no fields, but no error.
  if (!text::iequals(type, "multipart/form-data")) return true;
  // Takes the full header value, since the boundary is one of the parameters media_type cuts off.
  auto boundary = http::multipart_boundary(content_type);
  if (boundary.empty()) {
    error = "multipart body without a boundary";
    return false;
  }
  // The multipart reader works from the file alone, so request.body is no substitute when nothing
  // was spooled.
  if (!request.body_file) {
    error = "multipart body was not spooled";
    return false;
  }
  auto form = http::read_multipart(*request.body_file, boundary, spool_directory, error);
  if (!form) return false;
  // Nothing here deletes the stored parts, so each path has to reach the caller.
  for (auto& f : form->files) files.push_back(f.stored_at);
  fields.insert(fields.end(), std::make_move_iterator(form->fields.begin()),
                std::make_move_iterator(form->fields.end()));
  return true;
}

}  // namespace platform::web
