// Mangled templates must end in a clear error or an output, never a crash or a hang.
#include "support.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tmpl_test {
namespace {

// Starting points that are well formed before the edits. Between them they put actions into
// attributes, a script, loops, definitions and comments, and read the keys of the data built in
// the test.
const char* const seeds[] = {
    "<a href=\"{{.u}}\" title='{{.t}}'>{{range $i, $e := .l}}{{$i}}{{$e.x}}{{else}}-{{end}}</a>",
    "{{define \"x\"}}{{block \"y\" .}}d{{end}}{{end}}{{template \"x\" .}}{{with .m}}{{.k}}{{end}}",
    "{{if and .a (or .b (not .c))}}{{printf \"%5.2f %q\" 1.5 \"s\"}}{{else if eq .a 1 2}}{{end}}",
    "<script>{{if .a}}x{{end}}</script><!-- c --><p {{if .a}}class=\"{{.a}}\"{{end}}>",
    "{{- /* c */ -}} {{$x := 1}}{{$x = index .l 0}}{{len .l | print}}{{range .l}}{{break}}{{end}}",
};

// Pieces that open or close something, so that one insertion can unbalance actions, quotes, tags
// or comments.
const char* const fragments[] = {"{{",         "}}",
                                 "{{end}}",    "{{else}}",
                                 "\"",         "'",
                                 "<",          ">",
                                 "(",          ")",
                                 "|",          "$x",
                                 ".l",         "{{range .l}}",
                                 "{{if 1}}",   "-",
                                 "`",          "<script>",
                                 "<a href=\"", "{{define \"z\"}}",
                                 "/*",         "*/",
                                 "="};

TEST(fuzz_inputs, mangled_templates_fail_cleanly) {
  // The fixed seed, with % in place of a library distribution, gives the same texts on every run,
  // so a failure can be repeated.
  std::mt19937 rng(12345);
  tmpl::function_table functions;
  tmpl::value data = tmpl::map{{"u", "javascript:x"},
                               {"t", "<"},
                               {"a", 1},
                               {"l", tmpl::list{tmpl::map{{"x", 2}}, "s"}},
                               {"m", tmpl::map{{"k", "v"}}}};
  int parsed = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string text = seeds[rng() % std::size(seeds)];
    int edits = 1 + static_cast<int>(rng() % 4);
    // One to four edits; an erase can empty the text, which ends the edits and leaves an empty
    // template to render.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      // May equal the size: insert then appends and erase removes nothing, while a larger position
      // would throw.
      std::size_t at = rng() % (text.size() + 1);
      switch (rng() % 3) {
        case 0:
          text.insert(at, fragments[rng() % std::size(fragments)]);
          break;
        case 1:
          text.erase(at, 1 + rng() % 6);
          break;
        default:
          // Any byte value can occur, including zero and bytes that are not valid UTF-8.
          text.insert(at, 1, static_cast<char>(rng() % 256));
          break;
      }
    }
    result r = render_files({{"f.tpl", text}}, "f.tpl", data, functions);
    // rfind from position 0 matches only at the very start, so the error has to begin with the
    // file name.
    if (!r.error.empty())
      ASSERT_EQ(r.error.rfind("f.tpl:", 0), 0u) << r.error << "\n" << text;
    else
      ++parsed;
  }
  // Guards against a run in which every round ended in an error and no output was ever produced.
  EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace tmpl_test
