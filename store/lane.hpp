// Connections and the worker threads that use them: work posted to a lane runs on one of its
// threads with one of its connections, never on the caller's thread, and its result goes back
// to the caller's executor. Each thread has a connection of its own, so work waits only for a
// free thread; a connection that broke is dropped and the next work opens a new one.
#pragma once

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "store/connection.hpp"

namespace store {

namespace asio = boost::asio;

using connection_factory = std::function<std::unique_ptr<connection>()>;

class lane {
 public:
  lane(unsigned threads, connection_factory open);
  ~lane();
  lane(const lane&) = delete;
  lane& operator=(const lane&) = delete;

  // Runs work(connection&) -> T on the lane; its failure comes back as the result's error.
  // The caller's io_context must run (io_context::run) until its work is done, not be
  // destroyed while a call is in flight: the call counts as its work until the answer has
  // been posted to it.
  template <class T, class F>
  asio::awaitable<result<T>> run(F work) {
    return asio::async_initiate<decltype(asio::use_awaitable), void(result<T>)>(
        [this, work = std::move(work)](auto handler) mutable {
          auto home = asio::prefer(asio::get_associated_executor(handler),
                                   asio::execution::outstanding_work.tracked);
          asio::post(threads_, [this, work = std::move(work), handler = std::move(handler),
                                home = std::move(home)]() mutable {
            result<T> answer = with_connection<T>(work);
            asio::post(home, [handler = std::move(handler), answer = std::move(answer)]() mutable {
              std::move(handler)(std::move(answer));
            });
            // home, and the work it counts, ends here: after the post has let go of the
            // caller's io_context, which may end as soon as its work does.
          });
        },
        asio::use_awaitable);
  }

  // Runs work on the calling thread, for the start (migrations) before any server runs.
  template <class T, class F>
  result<T> run_here(F work) {
    return with_connection<T>(work);
  }

 private:
  template <class T, class F>
  result<T> with_connection(F& work) {
    std::unique_ptr<connection> c;
    try {
      c = take();
      result<T> answer = work(*c);
      if (!c->broken()) give_back(std::move(c));
      return answer;
    } catch (const failure& f) {
      if (c && !c->broken()) give_back(std::move(c));
      return f.error();
    } catch (const std::exception& e) {
      return store::error{error_kind::unavailable, e.what()};
    }
  }

  std::unique_ptr<connection> take();
  void give_back(std::unique_ptr<connection> c);

  connection_factory open_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<connection>> idle_;
  asio::thread_pool threads_;
};

}  // namespace store
