// Request bodies: the kinds of value a body can be made from, setBody and detectContentType.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api-client/zu-catalog/error.hpp"

namespace platform::http {
class multipart_writer;
}

namespace swagger {

using Bytes = std::vector<std::uint8_t>;

// A value that is written as JSON or XML according to the content type.
struct Encodable {
  enum class Kind { record, map, list, reference, other };
  Kind kind = Kind::other;
  std::function<Error(std::string& out)> json;  // appends the JSON text
  std::function<Error(std::string& out)> xml;   // appends the XML text
};

// In the order setBody tries them: a readable stream, bytes, a text, a reference to a text,
// an encodable value. Streams and references are held by pointer.
using Body = std::variant<std::istream*, Bytes, std::string, const std::string*, Encodable>;

struct BodyResult {
  std::string buffer;
  Error err;
};

BodyResult setBody(const Body& body, std::string_view contentType);

// The content type a body is sent with when the caller names none.
std::string detectContentType(const Body& body);

// Media-type sniffing of at most the first 512 bytes; "application/octet-stream" when no
// pattern matches.
std::string sniffContentType(std::string_view data);

// Adds the file at path as a part named fieldName, with the last element of path as its name.
Error addFile(platform::http::multipart_writer& writer, std::string_view fieldName,
              const std::string& path);

}  // namespace swagger
