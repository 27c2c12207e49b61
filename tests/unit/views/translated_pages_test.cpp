// Pages and record formats in each offered language, from the build's compiled catalogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "pages/page_language.hpp"
#include "pages/record_format.hpp"
#include "pages/templating.hpp"
#include "pages/translation_functions.hpp"
#include "platform/tmpl/engine.hpp"
#include "portal/record_values.hpp"
#include "search/view.hpp"

namespace {

namespace fs = std::filesystem;
using pages::PageLanguage;
using platform::tmpl::value;

fs::path EnvDir(const char* name) {
  const char* dir = std::getenv(name);
  return dir ? fs::path(dir) : fs::path(".");
}

const pages::Languages& Offered() {
  static const pages::Languages languages(EnvDir("ZUSCOUT_BUILD_DIR") / "locale");
  return languages;
}

const std::string nnbsp = "\u202f";  // between French digit groups
const std::string nbsp = "\u00a0";   // before a following currency sign

TEST(TranslatedPagesTest, EveryOfferedLanguageLoads) {
  EXPECT_EQ(Offered().Error(), "");
  ASSERT_EQ(Offered().Tags().size(), 3u);
  EXPECT_EQ(Offered().At(1).Tag(), "de");
  EXPECT_EQ(Offered().At(2).Tag(), "fr");
}

TEST(TranslatedPagesTest, RecordFormatsInEachLanguage) {
  struct FormatCase {
    std::string what;
    std::function<std::string(const PageLanguage&)> format;
    std::string en, de, fr;
  };
  const std::vector<FormatCase> cases{
      {"thousands", [](auto& l) { return pages::Thousands(1234567, l); }, "1,234,567", "1.234.567",
       "1" + nnbsp + "234" + nnbsp + "567"},
      {"GiB", [](auto& l) { return pages::Gibibytes(1023, l); }, "1,023 GiB", "1.023 GiB",
       "1" + nnbsp + "023 Gio"},
      {"TiB", [](auto& l) { return pages::Gibibytes(1536, l); }, "1.5 TiB", "1,5 TiB", "1,5 Tio"},
      {"one core", [](auto& l) { return pages::CountOf(1, "core", l); }, "1 core", "1 Kern",
       "1 cœur"},
      {"no cores", [](auto& l) { return pages::CountOf(0, "core", l); }, "0 cores", "0 Kerne",
       "0 cœur"},
      {"many cores", [](auto& l) { return pages::CountOf(16896, "core", l); }, "16,896 cores",
       "16.896 Kerne", "16" + nnbsp + "896 cœurs"},
      {"two GPUs", [](auto& l) { return pages::CountOf(2, "GPU", l); }, "2 GPUs", "2 GPUs",
       "2 GPU"},
      {"price", [](auto& l) { return pages::Price(123456, l); }, "€1,234.56",
       "1.234,56" + nbsp + "€", "1" + nnbsp + "234,56" + nbsp + "€"},
      {"yes", [](auto& l) { return pages::YesNo(true, l); }, "Yes", "Ja", "Oui"},
      {"no", [](auto& l) { return pages::YesNo(false, l); }, "No", "Nein", "Non"},
      {"scaling", [](auto& l) { return pages::ScalingModel(1, l); }, "Fixed size: does not scale",
       "Feste Größe: skaliert nicht", "Taille fixe : ne passe pas à l’échelle"},
      {"unknown scaling", [](auto& l) { return pages::ScalingModel(9, l); }, "model 9", "Modell 9",
       "modèle 9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.format(Offered().At(0)), c.en) << c.what;
    EXPECT_EQ(c.format(Offered().At(1)), c.de) << c.what;
    EXPECT_EQ(c.format(Offered().At(2)), c.fr) << c.what;
    // English from the catalogs is the source language's own output.
    EXPECT_EQ(c.format(pages::SourceLanguage()), c.en) << c.what;
  }
}

// The views parsed with a language's functions, as the portal parses them for its pages.
class LanguageViews {
 public:
  explicit LanguageViews(const PageLanguage& language) : templates_(functions_) {
    pages::RegisterFunctions(functions_);
    pages::RegisterAssetFunction(functions_,
                                 [](std::string_view path) { return std::string(path); });
    pages::RegisterLanguageFunctions(functions_, language);
    std::vector<std::string> extensions{"tpl"};
    if (!templates_.load_directory(EnvDir("ZUSCOUT_SOURCE_DIR") / "views", extensions, error_))
      return;
    templates_.finish(error_);
  }
  const std::string& Error() const { return error_; }
  std::string Render(const std::string& name, platform::tmpl::map data) {
    std::string out;
    const std::string failure = templates_.execute(name, value(std::move(data)), out);
    return failure.empty() ? out : "failed: " + failure;
  }

 private:
  platform::tmpl::function_table functions_;
  platform::tmpl::template_set templates_;
  std::string error_;
};

TEST(TranslatedPagesTest, TheAccountPageInGermanAndFrench) {
  struct PageCase {
    std::size_t language;
    std::vector<std::string> shown;
  };
  const std::vector<PageCase> cases{
      {1,
       {"<html lang=\"de\">", "<title>Ihr Konto", "<h1 class=\"h3 mb-3\">Ihr Konto</h1>",
        "Sie sind angemeldet als",
        "Kennung des Kontos bei Ihrem Anmeldedienst:", "höchstens zwölf Stunden",
        "Im Katalog suchen", "Ihren Arbeitsbereich öffnen", "type=\"submit\">Abmelden</button>",
        "Mit dem falschen Konto angemeldet? Melden Sie sich ab und dann erneut an."}},
      {2,
       {"<html lang=\"fr\">", "<title>Votre compte", "Vous êtes connecté en tant que",
        "Identifiant du compte auprès de votre service de connexion :", "douze heures au plus",
        "Rechercher dans le catalogue", "Ouvrir votre espace de travail",
        ">Se déconnecter</button>",
        "Connecté avec le mauvais compte ? Déconnectez-vous, puis reconnectez-vous."}},
  };
  const std::vector<std::string> english{
      "Your account",       "You are signed in as", "Account identifier", "twelve hours",
      "Search the catalog", "Open your workspace",  ">Sign out<",         "wrong account"};
  for (const auto& c : cases) {
    const PageLanguage& language = Offered().At(c.language);
    LanguageViews views(language);
    ASSERT_EQ(views.Error(), "");
    const std::string page = views.Render(
        "user.tpl", {{"login", "ada@example.org"}, {"subject", "s-1"}, {"Lang", language.Tag()}});
    for (const auto& text : c.shown)
      EXPECT_NE(page.find(text), std::string::npos) << language.Tag() << ": " << text;
    // The page's own part; the frame around it is not translated yet.
    const std::size_t main = page.find("<main");
    ASSERT_NE(main, std::string::npos);
    const std::string own = page.substr(main, page.find("</main>") - main);
    for (const auto& text : english)
      EXPECT_EQ(own.find(text), std::string::npos) << language.Tag() << ": " << text;
  }
}

TEST(TranslatedPagesTest, FailureTextsAreTranslatedWhereTheyAreShown) {
  LanguageViews views(Offered().At(1));
  ASSERT_EQ(views.Error(), "");
  const std::string page = views.Render(
      "error.tpl", {{"Status", 502},
                    {"Title", "Catalog unavailable"},
                    {"Message",
                     "The catalog could not be reached or did not answer properly. Please try "
                     "again in a moment."},
                    {"Retry", ""},
                    {"FailurePage", true},
                    {"Lang", "de"}});
  EXPECT_NE(page.find("<h1 class=\"h3\">Katalog nicht erreichbar</h1>"), std::string::npos);
  EXPECT_NE(page.find("Der Katalog war nicht erreichbar"), std::string::npos);
  // A title no catalog knows is shown as it is.
  const std::string other =
      views.Render("error.tpl", {{"Status", 404}, {"Title", "Not <Found>"}, {"Lang", "de"}});
  EXPECT_NE(other.find("<h1 class=\"h3\">Not &lt;Found&gt;</h1>"), std::string::npos);
}

// Three records: a data set, and two computing units of one owner, one with GPUs.
value SmallAnswer() {
  swagger::ModelsSearchResult r;
  swagger::ModelsDataModel data;
  data.ID = "d1";
  data.Name = "Ocean temperatures";
  r.Data = {data};
  for (const char* id : {"c1", "c2"}) {
    swagger::ModelsComputingModel unit;
    unit.ID = id;
    unit.Name = std::string("Unit ") + id;
    unit.Owner = "Data set";  // a catalog text that is also a source text stays as it is
    r.Computing.push_back(unit);
  }
  r.Computing[0].ExecutionRequirements.emplace();
  r.Computing[0].ExecutionRequirements->Gpus = 2;
  return portal::RecordValue(std::move(r));
}

TEST(TranslatedPagesTest, TheSearchPageCountsNamesAndChoicesInEachLanguage) {
  struct SearchCase {
    std::size_t language;
    platform::http::param_list query;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  const std::string range = R"(<span class="result-range">)";
  const std::string total = R"(<span class="result-total">)";
  const std::vector<SearchCase> cases{
      {0,
       {{"q", ""}},
       {range + "1–3</span> of " + total + "3</span> resources</h1>",
        R"(<span class="facet-label">Computing units</span>)", ">Has GPUs</span>", ">Name A–Z</a>"},
       {}},
      {1,
       {{"q", ""}},
       {range + "1–3</span> von " + total + "3</span> Ressourcen</h1>",
        R"(id="facet-kind-heading">Typ</h3>)", R"(id="facet-owner-heading">Eigentümer</h3>)",
        R"(<span class="facet-label">Recheneinheiten</span>)",
        R"(<span class="facet-label">Datensätze</span>)", ">Mit GPUs</span>", ">Ohne GPUs</span>",
        R"(<span class="facet-label">Data set</span>)", ">Relevanz</a>", ">Name Z–A</a>",
        "Sortieren:", "Pro Seite:", R"(rtype-computing">Recheneinheit</span>)",
        R"(rtype-data">Datensatz</span>)", "Zum Arbeitsbereich hinzufügen"},
       {"resources", ">Relevance<", "Add to workspace"}},
      {1,
       {{"q", "ocean"}, {"gpu", "yes"}},
       {range + "1–1</span> von " + total + "1</span> Ressource für „ocean“</h1>",
        R"(aria-label="Filter GPUs: Mit GPUs entfernen">GPUs: Mit GPUs <span)"},
       {"Ressourcen für"}},
      {1,
       {{"q", ""}, {"kind", "data"}, {"owner", "Data set"}},
       {">Keine Ressourcen entsprechen diesen Filtern</h1>",
        R"(>Eigentümer: Data set <span aria-hidden="true">×</span>)",
        R"(>Typ: Datensätze <span aria-hidden="true">×</span>)", ">Alle entfernen</a>"},
       {}},
      {2,
       {{"q", ""}, {"kind", "computing"}},
       {range + "1–2</span> sur " + total + "2</span> ressources</h1>",
        R"(aria-label="Retirer le filtre Type : Unités de calcul">Type : Unités de calcul <span)",
        ">Pertinence</a>", "Trier :", R"(rtype-computing">Unité de calcul</span>)"},
       {}},
      {2,
       {{"q", "ocean"}, {"kind", "data"}},
       {range + "1–1</span> sur " + total + "1</span> ressource pour «" + nbsp + "ocean" + nbsp +
        "»</h1>"},
       {}},
  };
  for (const auto& c : cases) {
    const PageLanguage& language = Offered().At(c.language);
    LanguageViews views(language);
    ASSERT_EQ(views.Error(), "");
    search::PreparedAnswers answers;
    const std::string page =
        views.Render("search.tpl", {{"Search", search::SearchView(SmallAnswer(), c.query, answers)},
                                    {"Lang", language.Tag()}});
    for (const auto& text : c.shown)
      EXPECT_NE(page.find(text), std::string::npos) << language.Tag() << ": " << text << "\n"
                                                    << page;
    for (const auto& text : c.not_shown)
      EXPECT_EQ(page.find(text), std::string::npos) << language.Tag() << ": " << text;
  }
}

TEST(TranslatedPagesTest, TextPiecesCutASentenceAtItsMarkers) {
  struct PiecesCase {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<PiecesCase> cases{
      {"%s of %s", {"", " of ", ""}},
      {"Write to %s.", {"Write to ", "."}},
      {"no marker", {"no marker"}},
      {"%s%s", {"", "", ""}},
  };
  LanguageViews views(Offered().At(0));
  ASSERT_EQ(views.Error(), "");
  platform::tmpl::function_table functions;
  pages::RegisterLanguageFunctions(functions, Offered().At(0));
  const auto* pieces = functions.find("textPieces");
  ASSERT_NE(pieces, nullptr);
  for (const auto& c : cases) {
    std::string error;
    const value args[] = {value(c.text)};
    const value out = (*pieces)(args, error);
    ASSERT_EQ(error, "") << c.text;
    std::vector<std::string> got;
    for (const auto& piece : *out.if_list()) got.push_back(*piece.if_string());
    EXPECT_EQ(got, c.pieces) << c.text;
  }
  std::string error;
  const value none[] = {value(3)};
  (*pieces)(none, error);
  EXPECT_EQ(error, "textPieces: expected one text");
}

}  // namespace
