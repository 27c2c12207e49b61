// Decoding an answer body by its content type.
#pragma once

#include <string_view>

#include "api-client/zu-catalog/error.hpp"
#include "api-client/zu-catalog/record_json.hpp"
#include "api-client/zu-catalog/record_xml.hpp"

namespace swagger {

// XML is tested first (exact, case-sensitive substrings): a type naming both is read as XML.
template <class T>
Error decode(T& target, std::string_view bytes, std::string_view contentType) {
  if (contentType.find("application/xml") != std::string_view::npos)
    return decodeXML(target, bytes);
  if (contentType.find("application/json") != std::string_view::npos)
    return decodeJSON(target, bytes);
  return Error(ErrorKind::BadAnswer, "undefined response type");
}

}  // namespace swagger
