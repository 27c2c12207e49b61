// Clients that hold connections without finishing a request: the slow and the silent are cut
// off after the header time-out, and everyone else is served meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <thread>

#include "tests/integration/bad_input/environment.hpp"
#include "tests/integration/bad_input/silent_connections.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/loopback_socket.hpp"

namespace bad_input_test {
namespace {

using namespace test_support;
using namespace std::chrono_literals;

const std::string kRequest = "GET /static/app.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

bool Served() { return Portal().get("/static/app.css").status == 200; }

TEST(Connections, AHeadSentByteByByteIsCutOffAfterTheHeaderTimeout) {
  raw_connection slow(Portal().port());
  // Long enough never to complete in the time the test gives it.
  const std::string head = "GET / HTTP/1.1\r\nHost: x\r\nX-Drip: " + std::string(100, 'a');
  std::string received;
  std::size_t sent = 0;
  const auto start = std::chrono::steady_clock::now();
  // The portal's header time-out is 1 s; a byte goes out every quarter of a second.
  while (sent < head.size() && !slow.closed() && slow.send(head.substr(sent, 1))) {
    ++sent;
    received += slow.read(250ms);
    if (sent % 4 == 0) {
      EXPECT_TRUE(Served()) << "after " << sent << " bytes";
    }
  }
  EXPECT_TRUE(slow.closed());
  EXPECT_LT(sent, 20u) << "cut off only after " << (std::chrono::steady_clock::now() - start) / 1ms << " ms";
  EXPECT_EQ(statuses(received), std::vector<unsigned>{});  // no answer to half a request
  EXPECT_TRUE(Served());
}

// Ten thousand connections that never send a byte, held by another process, do not keep other
// clients from being served; they, and one that started a request and stopped, are cut off
// after the header timeout.
TEST(Connections, TenThousandSilentConnectionsDoNotStopTheServer) {
  const int kIdle = std::min(10'000, ConnectionsAllowed());
  if (kIdle < 10'000) std::cout << "this machine allows " << kIdle << " connections\n";
  SilentConnections silent(Portal().port(), kIdle);
  ASSERT_EQ(silent.opened(), kIdle);
  raw_connection stalled(Portal().port());
  stalled.send("GET / HTTP/1.1\r\n");
  raw_connection waiting(Portal().port());
  EXPECT_TRUE(Served());
  waiting.send(kRequest);
  EXPECT_EQ(statuses(waiting.read()), std::vector<unsigned>{200});
  stalled.read(3s);
  EXPECT_TRUE(stalled.closed()) << "a half-sent head outlived the header timeout";
  EXPECT_EQ(silent.StillOpen(), 0) << "silent connections outlived the header timeout";
  EXPECT_TRUE(Served());
}

// Pages, files and catalog calls from many clients at once, all on the shared catalog client.
TEST(Connections, ParallelPageRequestsAreAllAnswered) {
  Catalog().answer({200, R"({"computing":[],"data":[{"ID":"d1","name":"Shared"}],"datacenter":[],"storage":[]})"});
  constexpr int kClients = 8, kRounds = 10;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([c, &answered] {
      for (int r = 0; r < kRounds; ++r) {
        for (const std::string& target : {"/search?q=w" + std::to_string(c), std::string("/"), std::string("/static/app.css")}) {
          if (Portal().get(target).status == 200) ++answered;
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(answered, kClients * kRounds * 3);
  EXPECT_EQ(Catalog().calls().size(), static_cast<std::size_t>(kClients * kRounds));
}

}  // namespace
}  // namespace bad_input_test
