// The templates parsed once per language, each with that language's functions.
#include "platform/web/page_templates.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace {

using platform::tmpl::value;
namespace tmpl = platform::tmpl;

const std::vector<std::string> extensions{"tpl"};
const std::vector<std::string> languages{"en", "de"};

// "hello" as each language says it, as a constant.
void greeting(tmpl::function_table& functions, std::size_t language) {
  // The index is captured by value, so the function does not depend on the parameter after
  // greeting has returned.
  functions.add_constant("hello", [language](std::span<const value>, std::string&) {
    return value(language == 0 ? "hello" : "hallo");
  });
}

// Gives the rendered text, or the error behind "failed: ", so that a failed rendering shows up in
// the comparison of the caller. The language has to be added before data is moved into the value.
std::string render(const platform::web::page_templates& pages, std::size_t language) {
  tmpl::map data{{"Name", "Ada"}};
  pages.add_language(data, language);
  std::string out;
  const std::string error =
      pages.for_language(language).execute("page.tpl", value(std::move(data)), out);
  return error.empty() ? out : "failed: " + error;
}

TEST(page_templates, each_language_renders_with_its_own_functions) {
  temp_dir views;
  views.write("page.tpl", R"(<p lang="{{.Lang}}">{{hello}}, {{upper .Name}}</p>)");
  tmpl::function_table shared;
  shared.add("upper", [](std::span<const value> args, std::string&) {
    // The result of if_string is dereferenced unchecked, so upper may be called with a string
    // argument only; here it gets Name, which render sets to "Ada".
    std::string s = *args[0].if_string();
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return value(s);
  });
  platform::web::page_templates pages;
  std::string error;
  ASSERT_TRUE(pages.load(shared, languages, greeting, views.path, extensions, error)) << error;
  EXPECT_EQ(pages.languages().size(), 2u);
  EXPECT_EQ(render(pages, 0), R"(<p lang="en">hello, ADA</p>)");
  EXPECT_EQ(render(pages, 1), R"(<p lang="de">hallo, ADA</p>)");
  EXPECT_EQ(render(pages, 9), R"(<p lang="en">hello, ADA</p>)");  // out of range: the default
  // A page that names its language itself keeps it.
  tmpl::map data{{"Lang", "fr"}};
  // Index 1 would add "de", but a Lang already in the data is left alone.
  pages.add_language(data, 1);
  EXPECT_EQ(*data.at("Lang").if_string(), "fr");
}

TEST(page_templates, a_parse_error_names_the_language_and_no_languages_is_english) {
  temp_dir views;
  views.write("page.tpl", "{{hello}}");
  platform::web::page_templates pages;
  std::string error;
  // Only German has the function: the English parse succeeds, the German one fails.
  auto german_only = [](tmpl::function_table& functions, std::size_t language) {
    // Index 0 is "en", so the function is registered for the first language and left out for the
    // second.
    if (language == 0) greeting(functions, language);
  };
  EXPECT_FALSE(pages.load({}, languages, german_only, views.path, extensions, error));
  EXPECT_EQ(error, "de: page.tpl:1: function \"hello\" not defined");

  // The same object is loaded again after the failed load. With no languages given, greeting runs
  // for index 0 and the one language is "en".
  ASSERT_TRUE(pages.load({}, {}, greeting, views.path, extensions, error)) << error;
  ASSERT_EQ(pages.languages().size(), 1u);
  EXPECT_EQ(pages.languages()[0], "en");
  std::string out;
  // An empty error means success; the template reads no data, so an empty value is enough.
  EXPECT_EQ(pages.for_language(0).execute("page.tpl", value(), out), "");
  EXPECT_EQ(out, "hello");
}

}  // namespace
