// One object per io_context and owner, made on first use and gone with the io_context: what a
// server thread keeps for itself (a connection, a cache), used without locks on that thread.
#pragma once

#include <boost/asio/execution_context.hpp>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform::redis {

namespace asio = boost::asio;

template <class T>
class per_context : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit per_context(asio::execution_context& context) : service(context) {}

  // The owner's object on this io_context, made by make() the first time.
  template <class Make>
  T& get(std::uint64_t owner, Make&& make) {
    auto& slot = objects_[owner];
    if (!slot) slot = make();
    return *slot;
  }

 private:
  void shutdown() override { objects_.clear(); }
  std::unordered_map<std::uint64_t, std::unique_ptr<T>> objects_;
};

// The per_context<T> object of the io_context that executor belongs to.
template <class T, class Executor, class Make>
T& of_context(const Executor& executor, std::uint64_t owner, Make&& make) {
  auto& context = asio::query(executor, asio::execution::context);
  return asio::use_service<per_context<T>>(context).get(owner, std::forward<Make>(make));
}

}  // namespace platform::redis
