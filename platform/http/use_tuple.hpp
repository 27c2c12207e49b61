// The completion token of the server's and client's coroutines: an operation's error comes back
// as the first element of a tuple instead of being thrown.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace platform::http::detail {

inline constexpr auto use_tuple = boost::asio::as_tuple(boost::asio::use_awaitable);

}  // namespace platform::http::detail
