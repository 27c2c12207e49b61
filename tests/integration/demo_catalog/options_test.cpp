/*
 * Feeds argument lists to parse_options and checks the resulting demo_options or the exact error
 * text, then checks that the usage text mentions the options. No server is started.
 */
#include "demo/catalog/options.hpp"

#include <gtest/gtest.h>

namespace {

using catalog_demo::demo_options;
using catalog_demo::parse_options;

// Takes a vector so that the tests can pass a braced list. The views point at string literals,
// which outlive the call.
std::optional<demo_options> parse(std::vector<std::string_view> args, std::string& error) {
  return parse_options(args, error);
}

TEST(demo_options_test, defaults) {
  std::string error;
  auto o = parse({}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->address, "127.0.0.1");
  EXPECT_EQ(o->port, 49618);
  EXPECT_EQ(o->data, "demo/catalog/data.json");
  EXPECT_FALSE(o->workspace_file);
  EXPECT_FALSE(o->token);
  EXPECT_EQ(o->delay.count(), 0);
  EXPECT_EQ(o->public_url, "");
  EXPECT_EQ(o->replicate, 1u);
  EXPECT_FALSE(o->help);
  EXPECT_FALSE(o->quiet);
  EXPECT_TRUE(o->validators);
}

TEST(demo_options_test, reads_every_option_in_both_spellings) {
  std::string error;
  // Mixes "--name value" with "--name=value" in one list. Port 0 is accepted here, unlike a
  // replicate factor of 0, which the table of bad options refuses.
  auto o = parse({"--address", "0.0.0.0", "--port=0", "--threads", "2", "--data", "/d/data.json",
                  "--workspace-file=/tmp/ws.json", "--token", "", "--delay-ms", "250",
                  "--public-url", "https://demo.example/", "--replicate=3", "--quiet", "--no-validators", "--help"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->address, "0.0.0.0");
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->threads, 2u);
  EXPECT_EQ(o->data, "/d/data.json");
  EXPECT_EQ(o->workspace_file, std::filesystem::path("/tmp/ws.json"));
  EXPECT_EQ(o->token, "");
  EXPECT_EQ(o->delay.count(), 250);
  // The trailing slash given above is dropped, so a path starting with a slash can be appended
  // without doubling it.
  EXPECT_EQ(o->public_url, "https://demo.example");
  EXPECT_EQ(o->replicate, 3u);
  EXPECT_TRUE(o->quiet);
  EXPECT_FALSE(o->validators);
  EXPECT_TRUE(o->help);
}

TEST(demo_options_test, refuses_bad_options_with_a_clear_text) {
  struct row {
    std::vector<std::string_view> args;
    std::string error;
  };
  for (const auto& r : std::vector<row>{
           {{"--bogus"}, "unknown option --bogus"},
           {{"-p", "1"}, "unknown option -p"},
           {{"--port"}, "option --port needs a value"},
           {{"--port", "65536"}, "bad value for --port: \"65536\""},
           {{"--port", "-1"}, "bad value for --port: \"-1\""},
           {{"--port=80x"}, "bad value for --port: \"80x\""},
           {{"--delay-ms", "soon"}, "bad value for --delay-ms: \"soon\""},
           {{"--replicate", "0"}, "bad value for --replicate: \"0\""},
           {{"--public-url", "ftp://x"}, "bad value for --public-url: \"ftp://x\""},
           {{"--public-url", "http://"}, "bad value for --public-url: \"http://\""},
           {{"--data="}, "bad value for --data: \"\""},
           {{"extra"}, "unknown option extra"},
       }) {
    std::string error;
    EXPECT_FALSE(parse(r.args, error));
    // Compares the full text, because the program prints this message to its user, as the process
    // test shows.
    EXPECT_EQ(error, r.error);
  }
}

TEST(demo_options_test, usage_names_every_option) {
  std::string text = catalog_demo::usage();
  // This list is kept by hand: a new option is covered only once its name is added here.
  for (std::string_view name : {"--address", "--port", "--threads", "--data", "--workspace-file",
                                "--token", "--delay-ms", "--public-url", "--replicate", "--quiet", "--no-validators",
                                "--help"}) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
}

}  // namespace
