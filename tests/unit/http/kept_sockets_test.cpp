// Idle connections an io_context keeps open on itself, and where they go when it goes.
#include "platform/http/kept_sockets.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>

namespace kept_sockets_test {

using namespace std::chrono_literals;
using platform::http::detail::connection_pool;
using platform::http::detail::kept_sockets;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Asks the system about the descriptor number itself. The number may be reused by a later open, so
// the answer means something only while nothing else has been opened since.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Connected sockets on one io_context, to a listener of the test's own on loopback.
class connections {
 public:
  // Port 0 lets the system pick a free port, which open() then reads from the acceptor.
  explicit connections(asio::io_context& context)
      : context_(context), acceptor_(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {}
  tcp::socket open() {
    tcp::socket s(context_);
    // The connection completes in the listener's queue before accept is called, so one thread can
    // do both steps in this order.
    s.connect(acceptor_.local_endpoint());
    acceptor_.accept();  // the peer's end, closed at once: only the client's end matters here
    return s;
  }

 private:
  asio::io_context& context_;
  tcp::acceptor acceptor_;
};

// The default of 90 seconds is far longer than a test runs, so connections expire only where a
// test passes a shorter time.
std::shared_ptr<connection_pool> make_pool(std::chrono::steady_clock::duration idle = 90s) {
  return std::make_shared<connection_pool>(256, idle);
}

TEST(kept_sockets, a_kept_connection_comes_back_as_it_is_to_its_pool_and_host_only) {
  asio::io_context context;
  connections peer(context);
  // The io_context owns the service and creates it at the first request; later requests on the
  // same context return the same one.
  auto& kept = asio::use_service<kept_sockets>(context);
  const auto pool = make_pool(), other_pool = make_pool();
  auto older = peer.open(), newer = peer.open();
  const int older_fd = older.native_handle(), newer_fd = newer.native_handle();
  ASSERT_TRUE(kept.keep(pool, "catalog:80", older));
  ASSERT_TRUE(kept.keep(pool, "catalog:80", newer));
  EXPECT_FALSE(older.is_open());  // moved into the keeping

  // These two misses must leave the kept connections alone, because both are still taken below.
  EXPECT_FALSE(kept.take(other_pool, "catalog:80"));
  EXPECT_FALSE(kept.take(pool, "other:80"));
  auto first = kept.take(pool, "catalog:80");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->native_handle(), newer_fd);  // the newest first
  EXPECT_EQ(kept.take(pool, "catalog:80")->native_handle(), older_fd);
  EXPECT_FALSE(kept.take(pool, "catalog:80"));
}

TEST(kept_sockets, keeps_up_to_its_capacity_and_closes_what_idled_too_long) {
  asio::io_context context;
  connections peer(context);
  auto& kept = asio::use_service<kept_sockets>(context);
  const auto pool = make_pool();
  // Fills the service exactly to its capacity, so the next keep has to fail without touching the
  // socket it was given.
  for (std::size_t i = 0; i < kept_sockets::capacity; ++i) {
    auto s = peer.open();
    ASSERT_TRUE(kept.keep(pool, "h:1", s));
  }
  auto one_more = peer.open();
  EXPECT_FALSE(kept.keep(pool, "h:1", one_more));
  EXPECT_TRUE(one_more.is_open());  // left with the caller

  const auto hasty = make_pool(1ms);
  // A second io_context brings an empty service of its own; the first one is full and would refuse
  // the socket.
  asio::io_context other;
  connections other_peer(other);
  auto& kept_there = asio::use_service<kept_sockets>(other);
  auto s = other_peer.open();
  const int fd = s.native_handle();
  ASSERT_TRUE(kept_there.keep(hasty, "h:1", s));
  std::this_thread::sleep_for(5ms);
  // The connection has idled for 5 ms against a limit of 1 ms. The take must both refuse it and
  // close its descriptor.
  EXPECT_FALSE(kept_there.take(hasty, "h:1"));
  EXPECT_FALSE(is_open(fd));
}

TEST(kept_sockets, when_the_io_context_goes_they_go_to_their_pool_or_are_closed) {
  const auto pool = make_pool();
  auto gone = make_pool();
  int to_pool = -1, to_gone = -1;
  {
    // Declared first in the block and so destroyed last, after the sockets and the acceptor that
    // refer to it. Its destruction ends the service, which then has to place the two connections
    // it still keeps.
    asio::io_context context;
    connections peer(context);
    auto& kept = asio::use_service<kept_sockets>(context);
    auto a = peer.open(), b = peer.open();
    to_pool = a.native_handle();
    to_gone = b.native_handle();
    ASSERT_TRUE(kept.keep(pool, "catalog:80", a));
    ASSERT_TRUE(kept.keep(gone, "catalog:80", b));
    // Drops the test's reference to this pool while one of its connections is still kept.
    gone.reset();
  }
  const auto idle = pool->take("catalog:80");
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->fd, to_pool);
  EXPECT_TRUE(is_open(to_pool));
  // The connection of the other pool must not turn up here, although it was kept under the same
  // host.
  EXPECT_FALSE(pool->take("catalog:80"));
  ::close(to_pool);
  EXPECT_FALSE(is_open(to_gone));
}

}  // namespace kept_sockets_test
