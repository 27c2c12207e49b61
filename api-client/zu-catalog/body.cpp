#include "api-client/zu-catalog/body.hpp"

#include <istream>
#include <iterator>
#include <regex>

#include "platform/http/multipart.hpp"

namespace swagger {

namespace {

// Both patterns are searched for, not matched whole, so "application/json; charset=utf-8" counts
// as JSON, while "application/problem+json" does not.
const std::regex jsonCheck("(?:application|text)/json", std::regex::icase);
const std::regex xmlCheck("(?:application|text)/xml", std::regex::icase);

// Keeps JSON safe to embed in HTML. These characters occur only inside strings, so replacing
// them in the whole text escapes exactly those string characters.
std::string escape_html_in_json(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  // Going byte by byte is sound for UTF-8, whose multi-byte characters hold no ASCII bytes. A
  // replacement adds five bytes: the 11 bytes of {"a":"<b>"} become 21.
  for (char c : json) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Error encode_body(const Encodable& value, std::string_view contentType, std::string& buffer) {
  const std::string type(contentType);
  if (std::regex_search(type, jsonCheck)) {
    std::string json;
    if (Error err = value.json
                        ? value.json(json)
                        : Error(ErrorKind::InvalidRequest, "json: no JSON form for this value"))
      return err;
    buffer = escape_html_in_json(json) + "\n";
  } else if (std::regex_search(type, xmlCheck)) {
    if (Error err = value.xml ? value.xml(buffer)
                              : Error(ErrorKind::InvalidRequest, "xml: no XML form for this value"))
      return err;
  }
  return {};
}

}  // namespace

BodyResult setBody(const Body& body, std::string_view contentType) {
  BodyResult result;
  if (std::istream* const* stream = std::get_if<std::istream*>(&body)) {
    if (*stream) {
      result.buffer.assign(std::istreambuf_iterator<char>(**stream),
                           std::istreambuf_iterator<char>());
      if ((*stream)->bad())
        result.err = Error(ErrorKind::InvalidRequest, "read of the request body failed");
    }
  } else if (const Bytes* bytes = std::get_if<Bytes>(&body)) {
    result.buffer.assign(bytes->begin(), bytes->end());
  } else if (const std::string* text = std::get_if<std::string>(&body)) {
    result.buffer = *text;
  } else if (const std::string* const* ref = std::get_if<const std::string*>(&body)) {
    if (*ref) result.buffer = **ref;
  } else {
    result.err = encode_body(std::get<Encodable>(body), contentType, result.buffer);
  }
  if (result.err) return result;
  if (result.buffer.empty())
    result.err =
        Error(ErrorKind::InvalidRequest, "Invalid body type " + std::string(contentType) + "\n");
  return result;
}

std::string detectContentType(const Body& body) {
  constexpr const char* json = "application/json; charset=utf-8";
  constexpr const char* text = "text/plain; charset=utf-8";
  // Streams and text references are references, and count as JSON values like records do.
  if (std::holds_alternative<std::istream*>(body) ||
      std::holds_alternative<const std::string*>(body))
    return json;
  if (const Bytes* bytes = std::get_if<Bytes>(&body)) {
    return sniffContentType(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }
  if (std::holds_alternative<std::string>(body)) return text;
  return std::get<Encodable>(body).kind == Encodable::Kind::other ? text : json;
}

Error addFile(platform::http::multipart_writer& writer, std::string_view fieldName,
              const std::string& path) {
  std::string message;
  if (!writer.write_file_from(fieldName, path, message))
    return Error(ErrorKind::InvalidRequest, message);
  return {};
}

}  // namespace swagger
