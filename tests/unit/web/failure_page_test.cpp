#include "platform/web/failure_page.hpp"

#include <gtest/gtest.h>

#include <boost/beast/http/status.hpp>
#include <string>

namespace {

using platform::web::failure;
using platform::web::plain_failure_page;

// The page shown when no template renders failures: a complete document whose content sits in
// its main landmark, with what it shows escaped.
TEST(PlainFailurePage, IsADocumentWithItsContentInMain) {
  const auto page = plain_failure_page(failure{502, "Catalog <down>", "Try later & again.", "/search?q=a&b"});
  EXPECT_EQ(page.status, 502u);
  const std::string& body = page.body;
  EXPECT_NE(body.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(body.find("<title>Catalog &lt;down&gt;</title>"), std::string::npos);
  const auto main_open = body.find("<main>");
  const auto main_close = body.find("</main>");
  ASSERT_NE(main_open, std::string::npos);
  ASSERT_NE(main_close, std::string::npos);
  // The '&' in the link is escaped too, since an attribute value is HTML text: "q=a&b" becomes
  // "q=a&amp;b".
  for (const char* part : {"<h1>502 Catalog &lt;down&gt;</h1>", "<p>Try later &amp; again.</p>",
                           "<a href=\"/search?q=a&amp;b\">Try again</a>"}) {
    const auto at = body.find(part);
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, main_open) << part;
    EXPECT_LT(at, main_close) << part;
  }
}

// The titles kept for translation are HTTP's own phrases.
TEST(ReasonPhrase, IsHttpsPhraseOfEveryStatus) {
  namespace bhttp = boost::beast::http;
  for (unsigned status = 100; status < 600; ++status) {
    const std::string http(bhttp::obsolete_reason(static_cast<bhttp::status>(status)));
    EXPECT_EQ(platform::web::reason_phrase(status), http == "<unknown-status>" ? "Error" : http)
        << status;
  }
}

// With an empty title the heading takes the standard phrase of the status, here "Not Found" for
// 404.
TEST(PlainFailurePage, FallsBackToTheReasonPhrase) {
  EXPECT_NE(plain_failure_page(failure{404, "", "", ""}).body.find("<h1>404 Not Found</h1>"), std::string::npos);
}

}  // namespace
