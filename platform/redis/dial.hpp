// Opening a connection to a Redis server, within a time limit.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <string>
#include <variant>

#include "platform/redis/address.hpp"

namespace platform::redis {

namespace asio = boost::asio;

// A connected socket (with TCP_NODELAY), or why there is none.
asio::awaitable<std::variant<asio::ip::tcp::socket, std::string>> dial(
    const address& where, std::chrono::milliseconds timeout);

}  // namespace platform::redis
