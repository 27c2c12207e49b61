/*
 * Writes multipart/form-data bodies with multipart_writer, reads bodies back with read_multipart,
 * and compares fields, files and error texts. The reader takes its body from a file and stores
 * file parts in a spool directory, so the fixture provides both inside a directory of its own.
 * Hand-written bodies cover input the writer does not produce, and the table of malformed ones
 * also checks that a refusal leaves the spool directory empty. A writer has to be closed before
 * its body is read, since close adds the final delimiter.
 */
#include "platform/http/multipart.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::http::multipart_form;
using platform::http::multipart_writer;

// Binary mode keeps line endings untouched. A file that cannot be opened yields an empty string,
// just like an empty file, so an expected empty result would not prove that the file exists.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a directory named after the process and the test, so that tests running in
// parallel processes do not disturb one another.
class multipart : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("codec-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process number may have left, which would
    // otherwise upset the spool count.
    fs::remove_all(dir_);
    // Creates missing parents as well; the name of a parameterised test contains a slash and so
    // spans two levels.
    fs::create_directories(dir_ / "spool");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reuses one path, so a second call replaces the first body. The temporary stream is closed at
  // the end of its statement, which puts the bytes in the file before the path is returned.
  fs::path body_file(const std::string& body) {
    fs::path p = dir_ / "body";
    std::ofstream(p, std::ios::binary) << body;
    return p;
  }
  std::optional<multipart_form> read(const std::string& body, const std::string& boundary,
                                     std::string& error, std::size_t field_limit = 1 << 20) {
    return platform::http::read_multipart(body_file(body), boundary, dir_ / "spool", error,
                                          field_limit);
  }
  // Counts directory entries, with a default-constructed iterator as the end. Files left behind by
  // a failed read show up here.
  std::size_t spooled() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "spool"), {}));
  }

  fs::path dir_;
};

TEST_F(multipart, writer_output_reads_back_with_a_large_file_part) {
  // A file larger than the reader's chunks, full of near-delimiters.
  std::mt19937 rng(7);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::string big;
  // Each turn adds 44 bytes, 4 of a delimiter's beginning and 40 pseudo-random ones. The loop
  // stops after 71495 turns at 3145780 bytes.
  while (big.size() < 3 * 1024 * 1024 + 17) {
    big += "\r\n--";
    for (int i = 0; i < 40; ++i) big += static_cast<char>(rng());
  }
  std::string body;
  multipart_writer w(body);
  w.write_field("b", "second \"value\"\r\nwith lines");
  w.write_field("a", "");
  w.write_file("upload", "dir/report \"q\".bin", big);
  w.write_field("b", "third");
  w.write_file("empty", "e.txt", "");
  w.close();

  std::string error;
  auto form = read(body, w.boundary(), error, 1024);  // file parts don't count as fields
  ASSERT_TRUE(form) << error;
  // Fields keep the order of the body, with both "b" entries separate and "a" between them, even
  // though a file part came in the middle.
  EXPECT_EQ(form->fields, (std::vector<std::pair<std::string, std::string>>{
                              {"b", "second \"value\"\r\nwith lines"}, {"a", ""}, {"b", "third"}}));
  ASSERT_EQ(form->files.size(), 2u);
  EXPECT_EQ(form->files[0].field_name, "upload");
  EXPECT_EQ(form->files[0].file_name, "report \"q\".bin");
  EXPECT_EQ(form->files[0].content_type, "application/octet-stream");
  EXPECT_EQ(form->files[0].size, big.size());
  EXPECT_EQ(form->files[0].stored_at.parent_path(), dir_ / "spool");
  // Comparing inside EXPECT_TRUE keeps megabytes of binary data out of a failure message.
  EXPECT_TRUE(read_file(form->files[0].stored_at) == big);
  EXPECT_EQ(form->files[1].file_name, "e.txt");
  EXPECT_EQ(form->files[1].size, 0u);
  EXPECT_EQ(spooled(), 2u);
}

TEST_F(multipart, writer_layout_and_fresh_boundaries) {
  std::string body = "prefix:";
  multipart_writer w(body);
  EXPECT_EQ(w.boundary().size(), 60u);
  // The temporary writer works on the same body and must add nothing to it, or the exact
  // comparison below would fail.
  EXPECT_NE(w.boundary(), multipart_writer(body).boundary());
  w.write_field("k", "v");
  w.write_file("file", "a\r\nb", "x");
  w.close();
  const std::string& b = w.boundary();
  // The writer appends after the existing "prefix:". The line break in the file name is written as
  // %0D%0A, since a raw one would end the header line early.
  EXPECT_EQ(body, "prefix:--" + b +
                      "\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--" + b +
                      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a%0D%0Ab\"\r\n"
                      "Content-Type: application/octet-stream\r\n\r\nx\r\n--" +
                      b + "--\r\n");
}

TEST_F(multipart, write_file_from_copies_the_file_under_its_last_path_element) {
  fs::path src = dir_ / "data.bin";
  // The explicit length of 10 counts the NUL in the middle: 5 bytes, the NUL, then 4 more.
  std::ofstream(src, std::ios::binary) << std::string("bytes\0more", 10);
  std::string body;
  multipart_writer w(body);
  std::string error;
  ASSERT_TRUE(w.write_file_from("doc", src, error)) << error;
  // The failed call must leave no partial part in the body; the read below still finds exactly one
  // file.
  EXPECT_FALSE(w.write_file_from("doc", dir_ / "missing", error));
  EXPECT_EQ(error, "open " + (dir_ / "missing").string() + ": No such file or directory");
  w.close();
  auto form = read(body, w.boundary(), error);
  ASSERT_TRUE(form) << error;
  ASSERT_EQ(form->files.size(), 1u);
  EXPECT_EQ(form->files[0].file_name, "data.bin");
  EXPECT_EQ(read_file(form->files[0].stored_at), std::string("bytes\0more", 10));
}

// The first delimiter has trailing blanks, which are allowed, whereas "--XyZnot" continues with
// other bytes and is therefore content. The Windows path is reduced to its last element, the part
// that is not form-data is skipped, and an empty filename makes a plain field instead of a file.
// Text before the first delimiter and after the closing one is ignored.
TEST_F(multipart, reads_what_browsers_and_curl_send) {
  std::string body =
      "preamble to ignore\r\n"
      "--XyZ  \t\r\n"
      "content-disposition: form-data; name=plain\r\n"
      "\r\n"
      "one\r\n--XyZnot a delimiter\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"f\"; filename=\"C:\\\\Users\\\\me\\\\pic.png\"\r\n"
      "Content-Type: image/png\r\n"
      "\r\n"
      "PNG\r\n"
      "--XyZ\r\n"
      "Content-Disposition: attachment; name=\"ignored\"\r\n"
      "\r\n"
      "skipped\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"nofile\"; filename=\"\"\r\n"
      "\r\n"
      "\r\n"
      "--XyZ--\r\n"
      "epilogue";
  std::string error;
  auto form = read(body, "XyZ", error);
  ASSERT_TRUE(form) << error;
  EXPECT_EQ(form->fields, (std::vector<std::pair<std::string, std::string>>{
                              {"plain", "one\r\n--XyZnot a delimiter"}, {"nofile", ""}}));
  ASSERT_EQ(form->files.size(), 1u);
  EXPECT_EQ(form->files[0].file_name, "pic.png");
  EXPECT_EQ(form->files[0].content_type, "image/png");
  EXPECT_EQ(read_file(form->files[0].stored_at), "PNG");
}

TEST_F(multipart, an_immediately_closed_body_is_an_empty_form) {
  std::string error;
  auto form = read("--b--\r\n", "b", error);
  ASSERT_TRUE(form) << error;
  EXPECT_TRUE(form->fields.empty());
  EXPECT_TRUE(form->files.empty());
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// and underscores.
struct malformed_case {
  std::string name;
  std::string body;
  std::string error;
};

// The headers argument must bring the line end of each header; this adds the blank line after
// them. The final line break belongs to the next delimiter and not to the content.
std::string part(const std::string& headers, const std::string& content) {
  return "--b\r\n" + headers + "\r\n" + content + "\r\n";
}
// A valid file part put ahead of the fault, so that the reader has a file to spool before it meets
// the error and the cleanup is really exercised.
const std::string file_part =
    part("Content-Disposition: form-data; name=\"f\"; filename=\"f.bin\"\r\n", "data");

std::string repeated(const std::string& text, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += text;
  return out;
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class malformed_table : public multipart, public testing::WithParamInterface<malformed_case> {};

TEST_P(malformed_table, is_refused_and_leaves_no_spooled_files) {
  std::string error;
  // The limit of 16 lets either 10-byte field of "fields_over_limit" through alone, but not the 20
  // bytes of both together.
  EXPECT_FALSE(read(GetParam().body, "b", error, 16));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(spooled(), 0u);
}

// The endless header has no line end at all, so it must be refused for its length before the
// reader finds the end of the body. "too_many_parts" sends 1001 parts, the file part and 1000
// without headers.
INSTANTIATE_TEST_SUITE_P(
    codec, malformed_table,
    testing::Values(
        malformed_case{"empty", "", "multipart: unexpected end of body"},
        malformed_case{"no_boundary", "just text\r\n", "multipart: unexpected end of body"},
        malformed_case{"unclosed",
                       file_part + "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nopen",
                       "multipart: unexpected end of body"},
        malformed_case{"headers_cut", file_part + "--b\r\nContent-Disp",
                       "multipart: unexpected end of body"},
        malformed_case{"header_without_colon",
                       file_part + part("Bad header\r\n", "x") + "--b--\r\n",
                       "multipart: malformed part header"},
        malformed_case{"blank_in_header_name",
                       file_part + part("Content Type: x\r\n", "x") + "--b--\r\n",
                       "multipart: malformed part header"},
        malformed_case{
            "unterminated_quote",
            file_part + part("Content-Disposition: form-data; name=\"x\r\n", "x") + "--b--\r\n",
            "multipart: malformed Content-Disposition"},
        malformed_case{
            "duplicate_parameter",
            part("Content-Disposition: form-data; name=a; name=b\r\n", "x") + "--b--\r\n",
            "multipart: malformed Content-Disposition"},
        malformed_case{"too_many_headers",
                       file_part + part(repeated("X-A: 1\r\n", 33), "x") + "--b--\r\n",
                       "multipart: too many part headers"},
        malformed_case{"header_too_large",
                       file_part + part("X-Long: " + std::string(20000, 'a') + "\r\n", "x"),
                       "multipart: part header too large"},
        malformed_case{"header_line_endless", file_part + "--b\r\n" + std::string(100000, 'a'),
                       "multipart: part header too large"},
        malformed_case{
            "fields_over_limit",
            file_part +
                part("Content-Disposition: form-data; name=\"a\"\r\n", std::string(10, 'x')) +
                part("Content-Disposition: form-data; name=\"b\"\r\n", std::string(10, 'y')) +
                "--b--\r\n",
            "multipart: form fields larger than 16 bytes"},
        malformed_case{"too_many_parts", file_part + repeated(part("", "x"), 1000) + "--b--\r\n",
                       "multipart: too many parts"}),
    [](const auto& info) { return info.param.name; });

TEST_F(multipart, bad_boundaries_and_missing_files_are_errors) {
  std::string error;
  EXPECT_FALSE(read("--\r\n", "", error));
  EXPECT_EQ(error, "multipart: invalid boundary");
  // 71 characters is one more than the multipart standard allows for a boundary.
  EXPECT_FALSE(read("x", std::string(71, 'b'), error));
  EXPECT_EQ(error, "multipart: invalid boundary");
  EXPECT_FALSE(platform::http::read_multipart(dir_ / "none", "b", dir_ / "spool", error));
  EXPECT_EQ(error, "multipart: open " + (dir_ / "none").string() + ": No such file or directory");
  EXPECT_FALSE(platform::http::read_multipart(body_file(file_part + "--b--\r\n"), "b",
                                              dir_ / "no-dir", error));
  // rfind with position 0 tests for a prefix; what follows the directory in the message is left
  // open.
  EXPECT_EQ(error.rfind("multipart: create " + (dir_ / "no-dir").string(), 0), 0u) << error;
}

// The media type and parameter name match in any case, and a quoted value may hold blanks and
// semicolons. An empty result stands for another type, a missing boundary or an unclosed quote.
TEST(multipart_boundary, reads_the_parameter_of_form_data_only) {
  const std::pair<std::string, std::string> cases[] = {
      {"multipart/form-data; boundary=abc123", "abc123"},
      {"Multipart/Form-Data;BOUNDARY=\"a b;c\"", "a b;c"},
      {"multipart/form-data; charset=utf-8; boundary=----WebKitFormBoundaryx7",
       "----WebKitFormBoundaryx7"},
      {"multipart/form-data", ""},
      {"multipart/mixed; boundary=abc", ""},
      {"application/x-www-form-urlencoded", ""},
      {"multipart/form-data; boundary=\"open", ""},
      {"", ""},
  };
  for (const auto& [type, boundary] : cases) {
    EXPECT_EQ(platform::http::multipart_boundary(type), boundary) << type;
  }
}

}  // namespace
