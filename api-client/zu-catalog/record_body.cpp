/*
 * Builds a request body from a JSON value; its XML writer always fails with InvalidRequest.
 */
#include "api-client/zu-catalog/record_body.hpp"

#include <boost/json/serialize.hpp>

namespace swagger {

Encodable jsonBody(boost::json::value value) {
  Encodable body;
  body.kind = value.is_object()  ? Encodable::Kind::map
              : value.is_array() ? Encodable::Kind::list
                                 : Encodable::Kind::other;
  // The kind is read above because this move empties value. Copies of the body share this one
  // constant value.
  auto held = std::make_shared<const boost::json::value>(std::move(value));
  body.json = [held](std::string& out) {
    out += boost::json::serialize(*held);
    return Error();
  };
  body.xml = [](std::string&) {
    return Error(ErrorKind::InvalidRequest, "xml: unsupported type: JSON value");
  };
  return body;
}

}  // namespace swagger
