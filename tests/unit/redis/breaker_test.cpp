// When the server fails: callers are turned away during a pause that doubles with each failed
// probe, one probe at a time goes through after it, and an answer ends the fault.
#include <gtest/gtest.h>

#include <thread>

#include "platform/log/log.hpp"
#include "platform/redis/lane.hpp"

namespace {

using namespace std::chrono_literals;
using platform::redis::client_state;

client_state make_state() {
  platform::redis::client_options o;
  o.where = {"127.0.0.1", 6379, 0};
  o.first_retry = 40ms;
  o.last_retry = 80ms;
  return client_state(o);
}

struct quiet_log {
  quiet_log() {
    platform::log::set_capture([](platform::log::stream, std::string_view) {});
  }
  ~quiet_log() { platform::log::set_capture({}); }
};

bool admitted(client_state& s, bool& probe) { return !s.turned_away(probe); }

TEST(RedisFaultState, PausesProbesAndRecovers) {
  quiet_log quiet;
  auto s = make_state();
  bool probe = false;
  ASSERT_TRUE(admitted(s, probe));
  EXPECT_FALSE(probe);

  s.failed("redis 127.0.0.1:6379: connection refused", false);
  EXPECT_EQ(s.turned_away(probe), "redis 127.0.0.1:6379: connection refused");
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(admitted(s, probe)) << "the pause is over";
  EXPECT_TRUE(probe);
  bool other = false;
  EXPECT_FALSE(admitted(s, other)) << "one probe at a time";

  s.failed("still refused", true);  // the pause doubles to 80 ms
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(admitted(s, probe)) << "50 ms into an 80 ms pause";
  std::this_thread::sleep_for(40ms);
  ASSERT_TRUE(admitted(s, probe));
  ASSERT_TRUE(probe);

  // A call that was under way before the fault gets its answer first; the probe's comes after.
  s.answered(false);
  s.answered(true);
  EXPECT_TRUE(admitted(s, probe));
  EXPECT_FALSE(probe);

  // The next fault lets a probe through after its pause, as the first did.
  s.failed("refused again", false);
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(admitted(s, probe));
  EXPECT_TRUE(probe);
}

}  // namespace
