// One object for a whole test program, for what costs too much to make for every test (a
// portal, the services it calls): made before the first test and destroyed after the last, as
// a GoogleTest environment. Define it at namespace scope, so it is registered before the
// tests run.
#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace test_support {

template <class T>
class program_wide {
 public:
  program_wide()
      : environment_(
            static_cast<environment*>(::testing::AddGlobalTestEnvironment(new environment))) {}
  program_wide(const program_wide&) = delete;
  program_wide& operator=(const program_wide&) = delete;

  T& operator*() const { return *environment_->object; }
  T* operator->() const { return environment_->object.get(); }

 private:
  struct environment : ::testing::Environment {
    void SetUp() override { object = std::make_unique<T>(); }
    void TearDown() override { object.reset(); }
    std::unique_ptr<T> object;
  };
  environment* environment_;  // owned by GoogleTest
};

}  // namespace test_support
