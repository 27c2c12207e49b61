/*
 * Renders short templates and compares the output or error text, to pin how the engine picks an
 * escaping from the HTML around an action. The value cases share one parameterised body: a case's
 * value is bound to .v, rendered, and compared with the full output. The plain tests after it
 * cover templates refused with an error, branches and loops whose ends must agree on the context,
 * and values that aren't text. Templates run through render are named t.tpl, which is why the
 * expected errors start with that name. The tests share no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "support.hpp"

namespace tmpl_test {
namespace {

// One row of the parameterised test. The same value fills each {{.v}} in the template, so a row
// with two actions shows one value escaped in two ways, as with the href and title attributes in
// url_attributes.
struct escape_case {
  const char* text;
  const char* value;
  // The complete output, fixed markup included, so a row also fails when the template's own text
  // is changed wrongly. In rcdata_end_tags that text is meant to change: a "<" left open before
  // the value comes out as "&lt;".
  const char* expected;
};

// An empty fixture, needed so that several instantiations can feed one body. Their tests carry the
// instantiation's prefix, as in srcset_lists/escaping, so the plain TEST(escaping, ...) cases
// below form a suite of their own and don't clash with it.
class escaping : public testing::TestWithParam<escape_case> {};

// Binds the row's value to "v" and checks the error before the output. Both are EXPECTs, so a row
// that is refused reports the reason as well as the output it failed to give.
TEST_P(escaping, escapes_for_the_context) {
  result r = render(GetParam().text, tmpl::map{{"v", GetParam().value}});
  EXPECT_EQ(r.error, "") << GetParam().text;
  // The value is part of the message because many rows use the same template, such as the plain
  // href one, and the template alone wouldn't tell which row failed.
  EXPECT_EQ(r.output, GetParam().expected) << GetParam().text << " with " << GetParam().value;
}

// Quotes become numeric references, &#34; and &#39;, in text and in attributes alike. A value
// already passed through html is not escaped twice: "<b>" gives "&lt;b&gt;", not
// "&amp;lt;b&amp;gt;". The rows with a comment, script, style or doctype before the action check
// that the context is back to HTML text or tags afterwards, even for an end tag written "</Script
// >". In "a < b" the "<" is followed by a space and so opens no tag.
INSTANTIATE_TEST_SUITE_P(
    text_and_attributes, escaping,
    testing::Values(
        escape_case{"<p>{{.v}}</p>", "<b>&\"'", "<p>&lt;b&gt;&amp;&#34;&#39;</p>"},
        escape_case{"<title>{{.v}}</title>", "</title><script>",
                    "<title>&lt;/title&gt;&lt;script&gt;</title>"},
        escape_case{"<textarea>{{.v}}</textarea>", "a<b", "<textarea>a&lt;b</textarea>"},
        escape_case{"<input value=\"{{.v}}\">", "\" onfocus=\"x",
                    "<input value=\"&#34; onfocus=&#34;x\">"},
        escape_case{"<input value='{{.v}}'>", "' x='", "<input value='&#39; x=&#39;'>"},
        escape_case{"<a title=\"{{.v}}\" class=x>", "1 > 0", "<a title=\"1 &gt; 0\" class=x>"},
        escape_case{"<p>{{.v | html}}</p>", "<b>", "<p>&lt;b&gt;</p>"},
        escape_case{"<!-- c --><p>{{.v}}</p>", "<", "<!-- c --><p>&lt;</p>"},
        escape_case{"<script>var a = 1;</script>{{.v}}", "<", "<script>var a = 1;</script>&lt;"},
        escape_case{"<style>p { }</style><p class=\"{{.v}}\">", "a",
                    "<style>p { }</style><p class=\"a\">"},
        escape_case{"<SCRIPT>x</Script >{{.v}}", "&", "<SCRIPT>x</Script >&amp;"},
        escape_case{"<!DOCTYPE html><p>{{.v}}", "'", "<!DOCTYPE html><p>&#39;"},
        escape_case{"a < b {{.v}}", ">", "a < b &gt;"},
        escape_case{"<option {{if true}}selected{{end}}>{{.v}}", "x", "<option selected>x"}));

// A "<" the template leaves open in <textarea> or <title> text would let the value complete
// the element's end tag, so it is written as "&lt;".
INSTANTIATE_TEST_SUITE_P(rcdata_end_tags, escaping,
                         testing::Values(escape_case{"<textarea><{{.v}}</textarea>", "/textarea x",
                                                     "<textarea>&lt;/textarea x</textarea>"},
                                         escape_case{"<title>a</{{.v}}</title>", "title ",
                                                     "<title>a&lt;/title </title>"},
                                         escape_case{"<textarea></text{{.v}}</textarea>", "area x",
                                                     "<textarea>&lt;/textarea x</textarea>"},
                                         escape_case{"<title>{{if true}}<{{end}}{{.v}}</title>",
                                                     "/title x", "<title>&lt;/title x</title>"},
                                         escape_case{"<textarea>a < b {{.v}}</textarea>", "c",
                                                     "<textarea>a < b c</textarea>"}));

// Each candidate of a srcset list passes the scheme filter, wherever the value lands.
INSTANTIATE_TEST_SUITE_P(
    srcset_lists, escaping,
    testing::Values(
        escape_case{"<img srcset=\"{{.v}}\">", "/a.png 1x, /b.png 2x",
                    "<img srcset=\"/a.png 1x, /b.png 2x\">"},
        escape_case{"<img srcset=\"{{.v}}\">", "/not-an-image#,javascript:alert(1)",
                    "<img srcset=\"/not-an-image#,#ZgotmplZ\">"},
        escape_case{"<img srcset=\"/a.png 1x, {{.v}}\">", "javascript:alert(1) 2x",
                    "<img srcset=\"/a.png 1x, #ZgotmplZ\">"},
        escape_case{"<img srcset=\"{{.v}}\">", " https://x/a.png 2x,data:x 1x",
                    "<img srcset=\" https://x/a.png 2x,#ZgotmplZ\">"},
        escape_case{"<img srcset=\"{{.v}}\">", "/a b.png 2x", "<img srcset=\"#ZgotmplZ\">"},
        escape_case{"<img srcset=\"{{.v}}\">", "/a'b.png 100w",
                    "<img srcset=\"/a&#39;b.png 100w\">"},
        escape_case{"<img srcset=\"{{.v}}\">", "/a.png 2x\"", "<img srcset=\"#ZgotmplZ\">"}));

// Where a value can still decide the scheme, a refused one is replaced by "#ZgotmplZ"; http, https
// and mailto pass, in upper case too. "java" before the value doesn't settle the scheme, but
// "/details/" does, so "javascript:x" is kept there. In a path "/" stays and valid percent escapes
// are kept: "100%25 %zz" gives "100%25%20%25zz", as "%zz" is no escape and its "%" is encoded.
// After "?" the separators are encoded too: "a b&c=d/é" gives "a%20b%26c%3Dd%2F%C3%A9". What URL
// escaping leaves, such as "&", is then escaped for HTML.
INSTANTIATE_TEST_SUITE_P(
    url_attributes, escaping,
    testing::Values(
        escape_case{"<a href=\"{{.v}}\">", "javascript:alert(1)", "<a href=\"#ZgotmplZ\">"},
        escape_case{"<a href=\"{{.v}}\">", "JavaScript:alert(1)", "<a href=\"#ZgotmplZ\">"},
        escape_case{"<a href=\"{{.v}}\">", " javascript:alert(1)", "<a href=\"#ZgotmplZ\">"},
        escape_case{"<img src=\"{{.v}}\">", "data:text/html,<script>", "<img src=\"#ZgotmplZ\">"},
        escape_case{"<a href='{{.v}}'>", "vbscript:x", "<a href='#ZgotmplZ'>"},
        escape_case{"<a href=\"{{.v}}\">", "https://example.org/a b?x=1&y='2'",
                    "<a href=\"https://example.org/a%20b?x=1&amp;y=&#39;2&#39;\">"},
        escape_case{"<a href=\"{{.v}}\">", "HTTP://x", "<a href=\"HTTP://x\">"},
        escape_case{"<a href=\"{{.v}}\">", "mailto:a@b.org", "<a href=\"mailto:a@b.org\">"},
        escape_case{"<a href=\"{{.v}}\">", "/search?q=a\"b<c>",
                    "<a href=\"/search?q=a%22b%3Cc%3E\">"},
        escape_case{"<a href=\"{{.v}}\">", "../rel/x:y", "<a href=\"../rel/x:y\">"},
        escape_case{"<a href=\"{{.v}}\">", "100%25 %zz", "<a href=\"100%25%20%25zz\">"},
        escape_case{"<a href=\"{{.v}}\">", "\xc3\xa9", "<a href=\"%C3%A9\">"},
        escape_case{"<a href=\"/details/{{.v}}\">", "javascript:x",
                    "<a href=\"/details/javascript:x\">"},
        escape_case{"<a href=\"/p/{{.v}}\">", "a b/c", "<a href=\"/p/a%20b/c\">"},
        escape_case{"<a href=\"/s?q={{.v}}\">", "a b&c=d/é",
                    "<a href=\"/s?q=a%20b%26c%3Dd%2F%C3%A9\">"},
        escape_case{"<a href=\"/s#{{.v}}\">", "x y", "<a href=\"/s#x%20y\">"},
        escape_case{"<a href=\"/s?q={{.v | urlquery}}\">", "a b", "<a href=\"/s?q=a+b\">"},
        escape_case{"<a href=\"java{{.v}}\">", "script:alert(1)", "<a href=\"java#ZgotmplZ\">"},
        escape_case{"<a href=\"{{.v}}{{.v}}\">", "http:", "<a href=\"http:#ZgotmplZ\">"},
        escape_case{"<form action=\"{{.v}}\">", "javascript:x", "<form action=\"#ZgotmplZ\">"},
        escape_case{"<svg><a xlink:href=\"{{.v}}\">", "javascript:x",
                    "<svg><a xlink:href=\"#ZgotmplZ\">"},
        escape_case{"<a HREF=\"{{.v}}\">", "javascript:x", "<a HREF=\"#ZgotmplZ\">"},
        escape_case{"<a href=\"{{.v}}\" title=\"{{.v}}\">", "javascript:x",
                    "<a href=\"#ZgotmplZ\" title=\"javascript:x\">"},
        // A refresh's URL comes after its delay; the filter applies there as at a URL's start.
        escape_case{"<meta http-equiv=\"refresh\" content=\"0; url={{.v}}\">", "javascript:alert(1)",
                    "<meta http-equiv=\"refresh\" content=\"0; url=#ZgotmplZ\">"},
        escape_case{"<meta content=\"5;URL={{.v}}\" http-equiv=\"refresh\">", "data:text/html,x",
                    "<meta content=\"5;URL=#ZgotmplZ\" http-equiv=\"refresh\">"},
        // A named meta holds text; an http-equiv before the content still makes a refresh.
        escape_case{"<meta name=\"description\" content=\"{{.v}}\">", "a \"b\" javascript:x",
                    "<meta name=\"description\" content=\"a &#34;b&#34; javascript:x\">"},
        escape_case{"<meta property=\"og:title\" content=\"{{.v}}\"><a href=\"{{.v}}\">", "x:y",
                    "<meta property=\"og:title\" content=\"x:y\"><a href=\"#ZgotmplZ\">"},
        escape_case{"<meta http-equiv=\"refresh\" name=\"x\" content=\"{{.v}}\">", "javascript:x",
                    "<meta http-equiv=\"refresh\" name=\"x\" content=\"#ZgotmplZ\">"},
        escape_case{"<meta name=\"x\"><meta content=\"{{.v}}\">", "javascript:x",
                    "<meta name=\"x\"><meta content=\"#ZgotmplZ\">"},
        escape_case{"<meta http-equiv=\"refresh\" content=\"0,{{.v}}\">", "vbscript:x",
                    "<meta http-equiv=\"refresh\" content=\"0,#ZgotmplZ\">"},
        escape_case{"<meta http-equiv=\"refresh\" content=\"{{.v}}\">", "0; url=javascript:x",
                    "<meta http-equiv=\"refresh\" content=\"#ZgotmplZ\">"},
        escape_case{"<meta http-equiv=\"refresh\" content=\"0; url={{.v}}\">", "https://a.example/p?q=1 2",
                    "<meta http-equiv=\"refresh\" content=\"0; url=https://a.example/p?q=1%202\">"},
        escape_case{"<meta http-equiv=\"refresh\" content=\"0; url=/s?q={{.v}}\">", "a=b;c",
                    "<meta http-equiv=\"refresh\" content=\"0; url=/s?q=a%3Db%3Bc\">"},
        // The content of other elements, and data-* attributes, are not URLs.
        escape_case{"<div content=\"{{.v}}\">", "javascript:x", "<div content=\"javascript:x\">"},
        escape_case{"<a data-href=\"{{.v}}\">", "javascript:x", "<a data-href=\"javascript:x\">"}));

// A number at the start of a URL passes the scheme filter and prints as it is. The key "none" is
// not in the map, and reading it prints nothing instead of failing.
TEST(escaping, numbers_and_nil_need_no_escaping) {
  result r = render("<a href=\"{{.n}}\">{{.f}}{{.none}}</a>", tmpl::map{{"n", -5}, {"f", 0.25}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "<a href=\"-5\">0.25</a>");
}

// Each template must fail with a message that contains the reason. Rendering passes no data, so a
// refusal can't depend on what a value holds.
TEST(escaping, refuses_contexts_no_escaping_makes_safe) {
  struct refused {
    const char* text;
    // A fragment looked for anywhere in the message, not the whole of it, so that one reason can
    // serve many templates and the wording around it may change.
    const char* reason;
  };
  // The checks read the template's text, not one run of it. With no data .a is unset, yet the type
  // attribute inside {{if .a}} still counts as a second one. In the same way "on" and "click",
  // split by an empty {{if}}, are read as one name, onclick. The rows on markup that browsers read
  // in different ways hold no action at all and are refused all the same.
  const refused cases[] = {
      {"<script>var x = {{.v}};</script>", "inside <script>"},
      {"<script type=\"text/javascript\">\n{{.v}}</script>", "inside <script>"},
      // Only a quoted type of exactly JSON-LD or JSON makes the content data.
      {"<script type=\"application/ld+jsonx\">{{.v}}</script>", "inside <script>"},
      {"<script type=\"application/ld\">{{.v}}</script>", "inside <script>"},
      {"<script type=\"application/jsonld\">{{.v}}</script>", "inside <script>"},
      {"<script type=\"application/jd+json\">{{.v}}</script>", "inside <script>"},
      {"<script type=\"application/lson\">{{.v}}</script>", "inside <script>"},
      {"<script type=application/ld+json>{{.v}}</script>", "inside <script>"},
      {"<script data-type=\"application/ld+json\">{{.v}}</script>", "inside <script>"},
      {"<script type=\"application/ld+json\"></script><script>{{.v}}</script>", "inside <script>"},
      // Browsers follow a script's first type attribute; two are refused.
      {"<script type=\"text/javascript\" type=\"application/ld+json\">{{.v}}</script>",
       "more than one type attribute"},
      {"<script type type=\"application/ld+json\">{{.v}}</script>", "more than one type attribute"},
      {"<script type=\"application/ld+json\" TYPE=\"text/javascript\">{{.v}}</script>",
       "more than one type attribute"},
      {"<script {{if .a}}type=\"x\"{{end}} type=\"application/ld+json\">{{.v}}</script>",
       "more than one type attribute"},
      {"<style>p { color: {{.v}} }</style>", "inside <style>"},
      {"<meta name=\"x\" content=\"{{.v}}\" http-equiv=\"refresh\">", "http-equiv after it"},
      {"<meta name=\"x\" {{if .a}}content=\"{{.v}}\"{{end}} http-equiv=\"refresh\">",
       "http-equiv after it"},
      {"<a href={{.v}}>", "unquoted attribute value"},
      {"<a title=x{{.v}}>", "unquoted attribute value"},
      {"<a onclick=\"{{.v}}\">", "event handler attribute"},
      {"<a on{{if .a}}{{end}}click=\"{{.v}}\">", "event handler attribute"},
      {"<body onload='{{.v}}'>", "event handler attribute"},
      {"<p style=\"{{.v}}\">", "style attribute"},
      {"<iframe srcdoc=\"{{.v}}\">", "srcdoc attribute"},
      {"<!-- {{.v}} -->", "inside an HTML comment"},
      {"<{{.v}}>", "a tag name"},
      {"<a {{.v}}>", "attribute names go"},
      {"<a x{{.v}}=1>", "attribute names go"},
      {"</{{.v}}>", "a tag name"},
      {"<!DOCTYPE {{.v}}>", "declaration"},
      // Markup that browsers read in different ways.
      {"<input value=onclick=>", "\"=\" in an unquoted attribute value"},
      {"<input value= 1+1=2>", "\"=\" in an unquoted attribute value"},
      {"<a class=`foo>", "\"`\" in an unquoted attribute value"},
      {"<a style=font:'Arial'>", "\"'\" in an unquoted attribute value"},
      {"<a=foo>", "\"=\" in a tag name"},
      // An escaping function that is not last would be escaped again, or undone.
      {"{{.v | urlquery | print}}", "escaper \"urlquery\" is only allowed at the end"},
      {"{{html .v | print}}", "escaper \"html\" is only allowed at the end"},
  };
  for (const refused& c : cases) {
    result r = render(c.text);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << ": " << r.error;
    // With a start position of 0, rfind can match only at index 0, so this is a test for the
    // prefix "t.tpl:" that doesn't search the rest of the message.
    EXPECT_EQ(r.error.rfind("t.tpl:", 0), 0u) << r.error;
  }
}

// A script refuses values but not {{if}}: both branches write only the template's own text and
// both end in script content, so the context after {{end}} is known. With .a set to 1 the first
// branch is written.
TEST(escaping, control_structures_are_allowed_where_values_are_not) {
  result r = render("<script>{{if .a}}var a;{{else}}var b;{{end}}</script>", tmpl::map{{"a", 1}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "<script>var a;</script>");
}

// The context after a branch must be the same whichever way is taken, and a template must end in
// HTML text. An {{if}} without {{else}} has a second way that writes nothing and so keeps the
// context from before it.
TEST(escaping, branches_must_agree_on_the_context) {
  struct bad {
    const char* text;
    // The whole message, compared exactly, unlike the fragments in the test above; rewording an
    // error means changing these rows.
    const char* error;
  };
  // In the first row the taken branch ends inside href while the skipped one stays in HTML text.
  // {{if}} names the body's context first, {{range}} the one before the loop. In the third row the
  // attribute's name is "onx" or "on" depending on .a, so the text can't go on with "click"; a
  // space, "/" or ">" would end the name either way. An unfinished template is reported at the
  // line where its open context stands, 2 in the row with a line break. The call in the last row
  // is refused although "x" is empty.
  const bad cases[] = {
      {"{{if .a}}<a href=\"{{end}}x\">",
       "t.tpl:1: {{if}} leaves the page in different contexts: a quoted URL attribute value and "
       "HTML text"},
      {"{{range .a}}<p title=\"{{end}}",
       "t.tpl:1: {{range}} leaves the page in different contexts: HTML text and a quoted attribute "
       "value"},
      {"<a on{{if .a}}x{{end}}click=\"{{.v}}\">",
       "t.tpl:1: after branches that end in different attribute states, the text must go on with a "
       "space, \"/\" or \">\""},
      {"<a {{if .a}}href{{end}}=\"x\">",
       "t.tpl:1: after branches that end in different attribute states, the text must go on with a "
       "space, \"/\" or \">\""},
      {"<p>\n<a href=\"x",
       "t.tpl:2: template \"t.tpl\" ends in a quoted URL attribute value; it must end in HTML "
       "text"},
      {"<script>",
       "t.tpl:1: template \"t.tpl\" ends in <script> content; it must end in HTML text"},
      {"<a title=\"{{template \"x\"}}\">{{define \"x\"}}{{end}}",
       "t.tpl:1: a {{template}} or {{block}} call in a quoted attribute value is not allowed; call "
       "it in HTML text"},
  };
  for (const bad& c : cases) EXPECT_EQ(render(c.text).error, c.error) << c.text;
}

// The {{if}} adds a whole attribute, so both ways leave the tag ready for the next one, and the
// loop body starts and ends in HTML text, so it can repeat. One element is escaped by place: "1 2"
// becomes "1%202" in the href and stays "1 2" in the link's text.
TEST(escaping, attribute_sets_built_by_branches_and_loops) {
  result r = render(
      "<p {{if .a}}class=\"{{.a}}\"{{end}} id=\"x\">{{range .l}}<a "
      "href=\"/i/{{.}}\">{{.}}</a>{{end}}",
      tmpl::map{{"a", "c<"}, {"l", tmpl::list{"1 2", "3"}}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output,
            "<p class=\"c&lt;\" id=\"x\"><a href=\"/i/1%202\">1 2</a><a href=\"/i/3\">3</a>");
}

// When the two ways of an {{if}} end at different points of a URL, one escaping has to fit both.
// It belongs to the place in the template, not to the branch a run takes, which is why the same
// text is rendered both ways.
TEST(escaping, url_branches_join_to_the_stricter_escaping) {
  // After the first {{end}} the URL may hold only an unknown value or already "/local", so the
  // next value still passes the scheme filter. In the second link the value may follow "/x?" or
  // start the URL, and it gets the query escaping in both runs.
  const char* text =
      "<a href=\"{{if .a}}{{.v}}{{else}}/local{{end}}{{.v}}?q={{.v}}\">"
      "<a href=\"{{if .a}}/x?{{end}}{{.v}}\">";
  result on = render(text, tmpl::map{{"a", true}, {"v", "javascript:x"}});
  EXPECT_EQ(on.error, "");
  EXPECT_EQ(on.output,
            "<a href=\"#ZgotmplZ#ZgotmplZ?q=javascript%3Ax\"><a href=\"/x?javascript%3Ax\">");
  // With .a false the second link has no "?", yet "/p q" gives "%2Fp%20q", slash encoded, because
  // the place was settled as a query. The filter in the first link lets "/p q" through as a path,
  // "/p%20q".
  result off = render(text, tmpl::map{{"a", false}, {"v", "/p q"}});
  EXPECT_EQ(off.output, "<a href=\"/local/p%20q?q=%2Fp%20q\"><a href=\"%2Fp%20q\">");
}

// In a JSON-LD or JSON block a value is written as JSON, and nothing of it can end the element.
TEST(escaping, json_data_blocks_get_values_as_json) {
  // Takes a tmpl::value where escape_case takes only text, so that lists, maps, numbers and nil
  // inside a list can be written too.
  struct json_case {
    const char* text;
    tmpl::value v;
    const char* want;
  };
  const json_case cases[] = {
      {"<script type=\"application/ld+json\">{{.v}}</script>", "</script><script>alert(1)",
       "<script "
       "type=\"application/ld+json\">\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\"</"
       "script>"},
      {"<SCRIPT TYPE='Application/LD+JSON'>{{.v}}</SCRIPT>", "a\"b\\c\n<!--&",
       "<SCRIPT TYPE='Application/LD+JSON'>\"a\\\"b\\\\c\\u000a\\u003c!--\\u0026\"</SCRIPT>"},
      {"<script type=\"application/ld+json\">{{.v}}</script>{{.v}}", 12,
       "<script type=\"application/ld+json\">12</script>12"},
      {"<script type=\"application/ld+json\">{{.v}}</script>",
       tmpl::map{{"@type", "Dataset"}, {"n", 1}, {"l", tmpl::list{true, nullptr, 0.5}}},
       "<script "
       "type=\"application/ld+json\">{\"@type\":\"Dataset\",\"l\":[true,null,0.5],\"n\":1}</"
       "script>"},
      {"<script type=\"application/ld+json\">{{.v}}</script>", "\xe2\x80\xa8",
       "<script type=\"application/ld+json\">\"\\u2028\"</script>"},
      {"<script type=\"Application/JSON\" id=\"k\">{{.v}}</script>", tmpl::list{"</script>", 1},
       "<script type=\"Application/JSON\" id=\"k\">[\"\\u003c/script\\u003e\",1]</script>"},
      // After the data block, text is HTML again.
      {"<script type=\"application/ld+json\">{}</script><p>{{.v}}</p>", "<b>",
       "<script type=\"application/ld+json\">{}</script><p>&lt;b&gt;</p>"},
  };
  for (const json_case& c : cases) {
    result r = render(c.text, tmpl::map{{"v", c.v}});
    EXPECT_EQ(r.error, "") << c.text;
    EXPECT_EQ(r.output, c.want) << c.text;
  }
}

}  // namespace
}  // namespace tmpl_test
