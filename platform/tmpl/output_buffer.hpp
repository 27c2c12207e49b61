// Appending to a page as it is rendered. A page takes thousands of appends, most of a few
// bytes; std::string checks its limits, its capacity and writes its terminator on each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::tmpl::detail {

// Appends to a string through a cursor into room made ahead of them: while the buffer lives
// the string's size is its capacity, and an append costs one comparison and one copy. When it
// goes, the string ends after the last byte appended. Nothing else may touch the string then.
class output_buffer {
 public:
  explicit output_buffer(std::string& s) : s_(s) { open(s.size()); }
  ~output_buffer() { close(); }
  output_buffer(const output_buffer&) = delete;
  output_buffer& operator=(const output_buffer&) = delete;

  void append(const char* p, std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - cur_)) grow(n);
    if (n) std::memcpy(cur_, p, n);  // p may be null when n is 0
    cur_ += n;
  }
  output_buffer& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  output_buffer& operator+=(char c) {
    if (cur_ == end_) grow(1);
    *cur_++ = c;
    return *this;
  }

 private:
  void open(std::size_t written) {
    s_.resize(s_.capacity());
    cur_ = s_.data() + written;
    end_ = s_.data() + s_.size();
  }
  void close() { s_.resize(static_cast<std::size_t>(cur_ - s_.data())); }
  // Room for n more bytes, in at least twice the capacity there was.
  void grow(std::size_t n) {
    const std::size_t written = static_cast<std::size_t>(cur_ - s_.data());
    s_.resize(written);
    s_.reserve(std::max(2 * s_.capacity(), written + n));
    open(written);
  }

  std::string& s_;
  char* cur_;
  char* end_;
};

}  // namespace platform::tmpl::detail
