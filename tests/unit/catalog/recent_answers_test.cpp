#include "api-client/zu-catalog/recent_answers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"

namespace swagger {
namespace {

using namespace std::chrono_literals;
using Answers = recent_answers<ModelsSearchResult>;

constexpr std::string_view kJson = "application/json";

std::string Answer(const std::string& id) {
  return R"({"data": [{"ID": ")" + id + R"(", "name": "Argo"}]})";
}

struct Clock {
  std::chrono::steady_clock::time_point now{};
  Answers::clock function() {
    return [this] { return now; };
  }
};

TEST(RecentAnswers, EqualBytesShareOneDecodedAnswerAndOthersDecodeAfresh) {
  Answers recent;
  Error err;
  const auto first = recent.decoded(Answer("a"), kJson, err);
  ASSERT_FALSE(err);
  ASSERT_EQ(first->Data.size(), 1u);
  EXPECT_EQ(first->Data[0].ID, "a");

  const std::string same = Answer("a");  // other storage, equal bytes
  EXPECT_EQ(recent.decoded(same, kJson, err), first);

  // One byte apart, at the same length: decoded for itself.
  const auto other = recent.decoded(Answer("b"), kJson, err);
  ASSERT_FALSE(err);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->Data[0].ID, "b");

  // The same bytes under another content type are another answer.
  const auto typed = recent.decoded(Answer("a"), "application/json; charset=utf-8", err);
  ASSERT_FALSE(err);
  EXPECT_NE(typed, first);
  EXPECT_EQ(typed->Data[0].ID, "a");
}

TEST(RecentAnswers, FailuresAreReportedEveryTimeAndNeverKept) {
  Answers recent;
  for (int i = 0; i < 2; ++i) {
    Error err;
    const auto got = recent.decoded(R"({"data": [{"ID": 7}]})", kJson, err);
    EXPECT_TRUE(err);
    ASSERT_NE(got, nullptr);  // what the reader filled in, as a plain decode leaves it
  }
  Error err;
  recent.decoded("not json", "text/plain", err);
  EXPECT_EQ(err.Error(), "undefined response type");
  EXPECT_EQ(recent.size(), 0u);
}

TEST(RecentAnswers, BoundedInNumberSizeAndTime) {
  Clock clock;
  Answers recent({.entries = 2, .largest = 64, .total = 1024, .keep = 10s}, clock.function());
  Error err;
  const auto a = recent.decoded(Answer("a"), kJson, err);
  const auto b = recent.decoded(Answer("b"), kJson, err);
  EXPECT_EQ(recent.decoded(Answer("a"), kJson, err), a);  // a is now the most recent
  recent.decoded(Answer("c"), kJson, err);                 // pushes out b, the least recent
  EXPECT_EQ(recent.decoded(Answer("a"), kJson, err), a);
  EXPECT_NE(recent.decoded(Answer("b"), kJson, err), b);

  // Larger than the bound: decoded, not kept.
  const std::string large = Answer(std::string(100, 'x'));
  const auto big = recent.decoded(large, kJson, err);
  ASSERT_FALSE(err);
  EXPECT_NE(recent.decoded(large, kJson, err), big);

  // Past the total, the least recent go.
  Answers small({.entries = 8, .largest = 64, .total = 100, .keep = 10s}, clock.function());
  const auto x = small.decoded(Answer("x"), kJson, err);  // 39 bytes each
  const auto y = small.decoded(Answer("y"), kJson, err);
  small.decoded(Answer("z"), kJson, err);
  EXPECT_EQ(small.size(), 2u);
  EXPECT_EQ(small.decoded(Answer("y"), kJson, err), y);
  EXPECT_NE(small.decoded(Answer("x"), kJson, err), x);

  // Unused for longer than the bound: gone.
  const auto kept = recent.decoded(Answer("d"), kJson, err);
  clock.now += 9s;
  EXPECT_EQ(recent.decoded(Answer("d"), kJson, err), kept);
  clock.now += 11s;
  EXPECT_NE(recent.decoded(Answer("d"), kJson, err), kept);
}

TEST(RecentAnswers, ThreadsAskingAtOnceAllGetTheAnswer) {
  Answers recent;
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string id = std::to_string((t + i) % 5);
        Error err;
        const auto got = recent.decoded(Answer(id), kJson, err);
        if (err || got->Data.size() != 1 || got->Data[0].ID != id) ++wrong[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_LE(recent.size(), 8u);
}

TEST(RecentAnswers, TheLastAnswerToARequestOffersItsValidator) {
  Answers recent;
  Error err;
  EXPECT_EQ(recent.validator_for("q=a"), nullptr);
  const auto a = recent.decoded(Answer("a"), kJson, err, "q=a", "\"1\"");
  const auto kept = recent.validator_for("q=a");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->etag, "\"1\"");
  EXPECT_EQ(kept->value, a);
  EXPECT_EQ(recent.validator_for("q=b"), nullptr);

  // The same bytes answering another request share the decoded answer, with their own validator.
  EXPECT_EQ(recent.decoded(Answer("a"), kJson, err, "q=b", "\"2\""), a);
  EXPECT_EQ(recent.validator_for("q=b")->etag, "\"2\"");
  EXPECT_EQ(recent.validator_for("q=a")->etag, "\"1\"");

  // A newer answer with its own validator takes the place of the older one.
  const auto changed = recent.decoded(Answer("c"), kJson, err, "q=a", "\"3\"");
  EXPECT_EQ(changed->Data[0].ID, "c");
  EXPECT_EQ(recent.validator_for("q=a")->etag, "\"3\"");
  EXPECT_EQ(recent.validator_for("q=a")->value, changed);

  // Finding a validator counts as a use: an answer revalidated every few seconds stays kept.
  Clock clock;
  Answers timed({.keep = 10s}, clock.function());
  timed.decoded(Answer("t"), kJson, err, "q=t", "\"t\"");
  for (int i = 0; i < 3; ++i) {
    clock.now += 8s;
    ASSERT_NE(timed.validator_for("q=t"), nullptr) << i;
  }
  clock.now += 11s;
  EXPECT_EQ(timed.validator_for("q=t"), nullptr);

  // Answers without a validator offer none, and equal bytes share one entry whatever they
  // answered, as before validators.
  const auto plain = recent.decoded(Answer("p"), kJson, err, "q=p", "");
  EXPECT_EQ(recent.validator_for("q=p"), nullptr);
  EXPECT_EQ(recent.decoded(Answer("p"), kJson, err, "q=other", ""), plain);
}

}  // namespace
}  // namespace swagger
