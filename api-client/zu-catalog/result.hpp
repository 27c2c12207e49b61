// What an operation returns: the decoded value, the response (its body already read) and the
// error, side by side.
#pragma once

#include <optional>

#include "api-client/zu-catalog/error.hpp"
#include "platform/http/client.hpp"

namespace swagger {

template <class T>
struct Result {
  T value;                                                  // empty unless decoded
  std::optional<platform::http::client_response> response;  // absent when none came back
  Error err;
};

// The result of an operation that decodes nothing.
struct Response {
  std::optional<platform::http::client_response> response;
  Error err;
};

}  // namespace swagger
