// Request bodies made from wire records, lists of them, or plain JSON values.
#pragma once

#include <boost/json/value.hpp>
#include <memory>
#include <utility>

#include "api-client/zu-catalog/body.hpp"
#include "api-client/zu-catalog/record_json.hpp"
#include "api-client/zu-catalog/record_kinds.hpp"
#include "api-client/zu-catalog/record_xml.hpp"

namespace swagger {

template <class T>
Encodable recordBody(T value) {
  auto held = std::make_shared<const T>(std::move(value));
  Encodable body;
  body.kind = detail::is_vector<T>::value ? Encodable::Kind::list : Encodable::Kind::record;
  body.json = [held](std::string& out) {
    out += boost::json::serialize(encodeJSON(*held));
    return Error();
  };
  body.xml = [held](std::string& out) {
    out += encodeXML(*held);
    return Error();
  };
  return body;
}

// A map, list or scalar as JSON; it has no XML form.
Encodable jsonBody(boost::json::value value);

}  // namespace swagger
