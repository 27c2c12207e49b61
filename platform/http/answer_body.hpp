// The body of an answer read into a string. Beast's string_body grows the string with
// resize(), which zero-fills every byte before the copy over it; this body appends, so each
// byte of a large answer is written once.
#pragma once

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional/optional.hpp>
#include <algorithm>
#include <cstdint>
#include <string>

namespace platform::http::detail {

struct answer_body {
  using value_type = std::string;

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    // A stated length is room made at once, up to a bound: a peer's Content-Length alone
    // never makes the process take more memory than that.
    void init(const boost::optional<std::uint64_t>& length, boost::beast::error_code& ec) {
      if (length) body_.reserve(static_cast<std::size_t>(std::min(*length, max_reserved)));
      ec = {};
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec) {
      std::size_t n = 0;
      for (const auto b : boost::beast::buffers_range_ref(buffers)) {
        body_.append(static_cast<const char*>(b.data()), b.size());
        n += b.size();
      }
      ec = {};
      return n;
    }

    void finish(boost::beast::error_code& ec) { ec = {}; }

   private:
    static constexpr std::uint64_t max_reserved = 64 * 1024 * 1024;
    value_type& body_;
  };
};

}  // namespace platform::http::detail
