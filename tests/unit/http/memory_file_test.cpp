// Answer bodies held in sealed in-memory files.
#include "platform/http/memory_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

using platform::http::memory_file;

std::string read_all(const memory_file& f) {
  std::string out(f.size() + 1, '\0');  // one more: nothing lies past the end
  const auto n = ::pread(f.fd(), out.data(), out.size(), 0);
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

TEST(memory_file, holds_exactly_the_bytes_given) {
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  for (const std::string& given : {bytes, std::string("x"), std::string()}) {
    const auto f = memory_file::create(given);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), given.size());
    EXPECT_TRUE(read_all(*f) == given);
  }
}

TEST(memory_file, cannot_be_changed_after_creation) {
  const auto f = memory_file::create("fixed");
  ASSERT_TRUE(f);
  EXPECT_LT(::pwrite(f->fd(), "other", 5, 0), 0);
  EXPECT_NE(::ftruncate(f->fd(), 1), 0);
  EXPECT_NE(::ftruncate(f->fd(), 100), 0);
  EXPECT_EQ(read_all(*f), "fixed");
}

}  // namespace
