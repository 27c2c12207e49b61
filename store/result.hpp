// What every store call answers: its value, or an error of a kind the pages can map to a status
// (unavailable → 503, conflict → 409, invalid → 400, limit → 413 or 409...). Never an exception.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace store {

enum class error_kind {
  unavailable,   // the database cannot be reached or failed; trying again later may work
  conflict,      // another save came first (current_version says which version is current)
  limit,         // an account limit would be passed (which_limit says which)
  not_found,     // no such workflow, version or workspace item of this account
  invalid,       // the call's own arguments are wrong (an empty name, an unknown kind...)
  read_only,     // the database takes no writes
  full,          // the database's disk or quota is full
  incompatible,  // the database's schema is newer than this program's
};

enum class which_limit { none, workflows, versions, bytes };

struct error {
  error_kind kind;
  std::string message;  // for the log and for operators; pages choose their own words
  std::int64_t current_version = 0;
  which_limit limit = which_limit::none;
};

// The value of a call that answers nothing but success.
struct done {};

template <class T>
class result {
 public:
  // What a call that has not answered stands for (coroutine machinery makes empty results).
  result() : state_(store::error{error_kind::unavailable, "no answer"}) {}
  result(T value) : state_(std::move(value)) {}
  result(store::error e) : state_(std::move(e)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // The value; asking an error result for one is the caller's fault, thrown as logic_error.
  T& value() { return ok() ? std::get<0>(state_) : no_value(); }
  const T& value() const { return ok() ? std::get<0>(state_) : no_value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const store::error& error() const { return std::get<1>(state_); }

 private:
  [[noreturn]] T& no_value() const {
    throw std::logic_error("a store result holds no value but an error: " + error().message);
  }

  std::variant<T, store::error> state_;
};

std::string_view kind_name(error_kind kind);

}  // namespace store
