// One HTTP/1.1 exchange on a fresh connection, as a browser that leaves redirects to the test
// makes it: http://<IPv4 address>:<port><target> only (a loopback one, in the tests), an answer
// within 30 s or an exception.
#pragma once

#include "platform/http/client.hpp"

namespace test_support {

// Header lines are sent as given (repeats kept); a body goes out with its Content-Length when
// the request has one. The response carries the status, its text, every header and the body
// (none for HEAD).
platform::http::client_response exchange(const platform::http::client_request& request);

}  // namespace test_support
