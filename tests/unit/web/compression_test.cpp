/*
 * Packs text and binary data and unpacks it again, sorts media types by whether they are worth
 * packing, and checks what compress_answer does to a response in place. Status, type and size
 * decide whether a response is a candidate at all. Only then does the client's header choose
 * between the plain and the gzip body, with Vary set in both cases.
 */
#include "platform/web/compression.hpp"

#include <gtest/gtest.h>

#include "platform/web/gzip.hpp"
#include "tests/support/gunzip.hpp"

namespace {

using namespace platform::web;
namespace bhttp = boost::beast::http;
namespace http = platform::http;

// Each row names the offset it starts at, "row 0" and then "row 15", so the text repeats enough to
// shrink without being uniform. The loop may overshoot, and substr cuts it to the exact size.
std::string PageText(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "<li>row " + std::to_string(text.size()) + "</li>\n";
  return text.substr(0, size);
}

TEST(Gzip, ReadsBackToTheSameBytesAtEveryLevel) {
  std::string binary;
  // 7919 is odd, so 256 steps in a row give each byte value once, zero bytes included. The product
  // stays below 555 million and fits an int.
  for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  for (const std::string& text : {std::string(), std::string("x"), PageText(200000), binary}) {
    for (int level : {1, page_gzip_level, file_gzip_level}) {
      EXPECT_EQ(test_support::gunzip(gzip(text, level)), text) << text.size() << " at " << level;
    }
  }
  EXPECT_LT(gzip(PageText(200000), file_gzip_level).size(), 200000u / 4);
}

// Case and parameters don't count, so "TEXT/PLAIN" and "application/xml ; charset=utf-8" pass. SVG
// passes as XML text although the other images, already packed, don't.
TEST(Gzip, OnlyTextLikeTypesAreWorthIt) {
  for (const char* type : {"text/html; charset=utf-8", "text/css", "TEXT/PLAIN", "application/json",
                           "application/problem+json", "image/svg+xml", "application/javascript",
                           "application/xml ; charset=utf-8", "application/wasm"}) {
    EXPECT_TRUE(compressible_type(type)) << type;
  }
  for (const char* type : {"", "image/png", "image/jpeg", "font/woff2", "application/zip",
                           "application/octet-stream", "application/pdf", "image/x-icon"}) {
    EXPECT_FALSE(compressible_type(type)) << type;
  }
}

http::server_response Answer(unsigned status, std::string_view type, std::string body) {
  http::server_response res;
  res.status = status;
  if (!type.empty()) res.headers.set(bhttp::field::content_type, type);
  res.body = std::move(body);
  return res;
}

TEST(CompressAnswer, GzipsTextBodiesForClientsThatAskAndVariesForAll) {
  const std::string page = PageText(5000);
  struct answer_case {
    const char* what;
    http::server_response res;
    const char* accept_encoding;
    bool gzipped;
    bool varies;
  };
  // Vary is expected even where gzip is refused: a cache must learn that another client could get
  // different bytes. Where no client would get gzip, as for the image or the part, it stays unset.
  answer_case cases[] = {
      {"a page", Answer(200, "text/html; charset=utf-8", page), "gzip", true, true},
      {"a failure page", Answer(404, "text/html; charset=utf-8", page), "gzip, br", true, true},
      {"no Accept-Encoding", Answer(200, "text/html", page), "", false, true},
      {"gzip refused", Answer(200, "text/html", page), "gzip;q=0, deflate", false, true},
      {"a tiny body", Answer(200, "text/html", page.substr(0, min_gzip_size - 1)), "gzip", false,
       false},
      {"an image", Answer(200, "image/png", page), "gzip", false, false},
      {"no type", Answer(200, "", page), "gzip", false, false},
      {"a part", Answer(206, "text/html", page), "gzip", false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied first, because compress_answer replaces the body in the response it is given.
    const std::string plain = c.res.body;
    compress_answer(c.accept_encoding, c.res);
    EXPECT_EQ(c.res.headers[bhttp::field::content_encoding], c.gzipped ? "gzip" : "");
    EXPECT_EQ(c.res.headers[bhttp::field::vary], c.varies ? "Accept-Encoding" : "");
    EXPECT_EQ(c.gzipped ? test_support::gunzip(c.res.body) : c.res.body, plain);
    if (c.gzipped) {
      EXPECT_LT(c.res.body.size(), plain.size());
    }
  }
}

// Packing a coded body again would need a second coding in the header, and a shared body may have
// other holders, so both must come out unchanged.
TEST(CompressAnswer, LeavesCodedSharedAndFileBodiesAlone) {
  auto coded = Answer(200, "text/plain", PageText(5000));
  coded.headers.set(bhttp::field::content_encoding, "br");
  compress_answer("gzip", coded);
  EXPECT_EQ(coded.body, PageText(5000));
  EXPECT_EQ(coded.headers[bhttp::field::vary], "");

  auto shared = Answer(200, "text/css", "");
  shared.shared_body = std::make_shared<const std::string>(PageText(5000));
  compress_answer("gzip", shared);
  EXPECT_EQ(shared.headers[bhttp::field::content_encoding], "");
  EXPECT_EQ(*shared.shared_body, PageText(5000));
}

// The coding's field name is added to an existing list once, compared without case. A "*" already
// covers every header and stays alone.
TEST(CompressAnswer, VaryKeepsWhatIsThere) {
  struct vary_case {
    const char* before;
    const char* after;
  };
  for (const auto& c :
       {vary_case{"", "Accept-Encoding"}, vary_case{"Cookie", "Cookie, Accept-Encoding"},
        vary_case{"cookie, accept-encoding", "cookie, accept-encoding"}, vary_case{"*", "*"}}) {
    bhttp::fields headers;
    if (*c.before) headers.set(bhttp::field::vary, c.before);
    vary_on_accept_encoding(headers);
    EXPECT_EQ(headers[bhttp::field::vary], c.after) << c.before;
  }
}

}  // namespace
