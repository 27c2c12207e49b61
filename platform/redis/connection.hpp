// One connection to a Redis server, used by one caller at a time: pipelined commands out in
// one write, their answers read back, each exchange within a deadline.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/redis/address.hpp"
#include "platform/redis/protocol.hpp"

namespace platform::redis {

namespace asio = boost::asio;

struct connection_options {
  address where;
  std::string password;  // empty: no AUTH
  std::chrono::milliseconds connect_timeout{1000};
  std::chrono::milliseconds answer_timeout{1000};
};

class connection {
 public:
  explicit connection(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

  // Connects, authenticates and selects the database, all within the connect timeout; null
  // with an error text when any of it fails.
  static asio::awaitable<std::unique_ptr<connection>> open(const connection_options& options,
                                                           std::string& error);

  // Writes the commands at once and reads one answer for each, within timeout. Empty when done,
  // else why not; the connection is then of no further use. Error answers are answers.
  asio::awaitable<std::string> exchange(const std::vector<command>& commands,
                                        std::vector<reply>& replies,
                                        std::chrono::milliseconds timeout);

  // Whether exchange() may be called again; whether the last one ran out of time.
  bool usable() const { return usable_; }
  bool timed_out() const { return timed_out_; }

 private:
  asio::awaitable<std::string> exchange_unbounded(const std::vector<command>& commands,
                                                  std::vector<reply>& replies);

  asio::ip::tcp::socket socket_;
  reply_reader reader_;
  bool usable_ = true;
  bool timed_out_ = false;
};

}  // namespace platform::redis
