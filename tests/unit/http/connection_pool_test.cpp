// Idle client connections kept per host, in a shard per thread.
#include "platform/http/connection_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::http::detail::connection_pool;
using platform::http::detail::idle_connection;

// A descriptor to pool, and whether it is still open.
int open_descriptor() { return ::dup(STDIN_FILENO); }
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(connection_pool, a_connection_one_thread_returned_is_taken_up_by_another) {
  connection_pool pool(256, 90s);
  const int fd = open_descriptor();
  std::thread([&] { pool.put("catalog:80", {fd, false}); }).join();
  EXPECT_FALSE(pool.take("other:80"));
  const auto taken = pool.take("catalog:80");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->fd, fd);
  EXPECT_FALSE(pool.take("catalog:80"));  // taken once only
  ::close(fd);
}

TEST(connection_pool, the_most_recently_returned_comes_first_and_old_ones_are_closed) {
  connection_pool fresh(256, 90s);
  const int first = open_descriptor(), second = open_descriptor();
  fresh.put("h:1", {first, false});
  fresh.put("h:1", {second, false});
  EXPECT_EQ(fresh.take("h:1")->fd, second);
  EXPECT_EQ(fresh.take("h:1")->fd, first);
  ::close(first);
  ::close(second);

  connection_pool stale(256, 0s);
  const int old = open_descriptor();
  stale.put("h:1", {old, false});
  std::this_thread::sleep_for(2ms);
  EXPECT_FALSE(stale.take("h:1"));
  EXPECT_FALSE(is_open(old));
}

TEST(connection_pool, a_thread_keeps_its_share_of_the_bound_and_closes_the_rest) {
  // 32 in all over 16 shards: 2 for this thread's.
  connection_pool pool(32, 90s);
  std::vector<int> fds;
  for (int i = 0; i < 3; ++i) {
    fds.push_back(open_descriptor());
    pool.put("h:1", {fds.back(), false});
  }
  EXPECT_FALSE(is_open(fds[2]));
  EXPECT_TRUE(is_open(fds[0]) && is_open(fds[1]));

  connection_pool none(0, 90s);
  const int fd = open_descriptor();
  none.put("h:1", {fd, false});
  EXPECT_FALSE(is_open(fd));
  EXPECT_FALSE(none.take("h:1"));
}  // the pool closes what it still holds

}  // namespace
