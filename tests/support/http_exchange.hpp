// One HTTP/1.1 exchange on a fresh connection, as a browser that leaves redirects to the test
// makes it: http://<IPv4 address>:<port><target> only (a loopback one, in the tests), an answer
// within 30 s or an exception. Built on raw_connection, the tests' one HTTP client.
#pragma once

#include <string>
#include <string_view>

#include "platform/http/client.hpp"

namespace test_support {

// The method and the target go out byte for byte, whatever they are, and the header lines as
// given (repeats kept); a body goes out with its Content-Length when the request has one. The
// response carries the status, its text, every header and the body (none for HEAD).
// until_closed: the exchange ends when the server closes the connection after its answer (a
// request that says "Connection: close"), so the server is done with the request by then.
platform::http::client_response exchange(const platform::http::client_request& request,
                                         bool until_closed = false);

// The same to http://127.0.0.1:<port><target>; a non-empty body goes out with its length.
platform::http::client_response exchange(unsigned short port, std::string method,
                                         std::string_view target,
                                         platform::http::header_list headers = {},
                                         std::string body = {}, bool until_closed = false);

// Raw bytes on a fresh connection to 127.0.0.1:port: what comes back until the server closes.
std::string raw_exchange(unsigned short port, std::string_view bytes);

}  // namespace test_support
