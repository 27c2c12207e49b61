// Pages and record formats in each offered language, from the build's compiled catalogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "pages/page_language.hpp"
#include "pages/record_format.hpp"
#include "pages/templating.hpp"
#include "pages/translation_functions.hpp"
#include "platform/tmpl/engine.hpp"
#include "portal/record_values.hpp"
#include "search/answer.hpp"
#include "search/view.hpp"

namespace {

namespace fs = std::filesystem;
using pages::PageLanguage;
using platform::tmpl::value;

// An unset variable gives the current directory, so a run without the build's environment looks
// for the catalogs and views relative to where it was started.
fs::path EnvDir(const char* name) {
  const char* dir = std::getenv(name);
  return dir ? fs::path(dir) : fs::path(".");
}

// The catalogs are read once, on the first call, and the one object then serves every test, so
// references to its languages stay valid between tests. A failed load is not thrown here but read
// through Error(). Positions are fixed: 0 is English, 1 German, 2 French.
const pages::Languages& Offered() {
  static const pages::Languages languages(EnvDir("ZUSCOUT_BUILD_DIR") / "locale");
  return languages;
}

const std::string nnbsp = "\u202f";  // between French digit groups
const std::string nbsp = "\u00a0";   // before a following currency sign

TEST(TranslatedPagesTest, EveryOfferedLanguageLoads) {
  EXPECT_EQ(Offered().Error(), "");
  // Stops the test here when a language is missing, since At(1) and At(2) below rely on three
  // entries.
  ASSERT_EQ(Offered().Tags().size(), 3u);
  EXPECT_EQ(Offered().At(1).Tag(), "de");
  EXPECT_EQ(Offered().At(2).Tag(), "fr");
}

TEST(TranslatedPagesTest, RecordFormatsInEachLanguage) {
  // One call to a format function and the text wanted from it in each language. The lambdas take
  // the language as an argument, so the same call runs against each catalog in turn.
  struct FormatCase {
    std::string what;
    std::function<std::string(const PageLanguage&)> format;
    std::string en, de, fr;
  };
  // The values sit where a format changes. 1023 stays in GiB while 1536 / 1024 gives 1.5 TiB, and
  // a price counts hundredths, so 123456 reads 1,234.56. Zero takes the plural in English and
  // German but the singular in French, hence "0 cœur". Scaling model 9 has no sentence of its own
  // and falls back to its number.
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
       "Feste Größe: skaliert nicht", "Taille fixe\u00a0: ne passe pas à l’échelle"},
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
  // The template set is handed the function table while it is still empty, and all three
  // registrations come before load_directory, so the functions are there when the views are read.
  // The language is bound at registration, which is why each language needs its own LanguageViews.
  explicit LanguageViews(const PageLanguage& language) : templates_(functions_) {
    pages::RegisterFunctions(functions_);
    // The asset function hands back the path it was given, so pages render without any built
    // assets.
    pages::RegisterAssetFunction(functions_,
                                 [](std::string_view path) { return std::string(path); });
    pages::RegisterLanguageFunctions(functions_, language);
    std::vector<std::string> extensions{"tpl"};
    // A failed load returns early, so finish() runs only on a complete set of views. Both steps
    // report into error_, which the tests compare with the empty string before they render.
    if (!templates_.load_directory(EnvDir("ZUSCOUT_SOURCE_DIR") / "views", extensions, error_))
      return;
    templates_.finish(error_);
  }
  const std::string& Error() const { return error_; }
  // A failure comes back as the page text, beginning with "failed: ", so a search for expected
  // text fails on it. A search for absent text would still pass, so a case needs at least one text
  // that must be shown.
  std::string Render(const std::string& name, platform::tmpl::map data) {
    std::string out;
    const std::string failure = templates_.execute(name, value(std::move(data)), out);
    return failure.empty() ? out : "failed: " + failure;
  }

 private:
  // Must stay declared before templates_, whose initialiser uses it. Members are built in this
  // order and destroyed in reverse, so the table also outlives the template set.
  platform::tmpl::function_table functions_;
  platform::tmpl::template_set templates_;
  std::string error_;
};

TEST(TranslatedPagesTest, TheAccountPageInGermanAndFrench) {
  struct PageCase {
    // Position in Offered(), so 1 is German and 2 is French.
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
        "Identifiant du compte auprès de votre service de connexion\u00a0:", "douze heures au plus",
        "Rechercher dans le catalogue", "Ouvrir votre espace de travail",
        ">Se déconnecter</button>",
        "Connecté avec le mauvais compte\u00a0? Déconnectez-vous, puis reconnectez-vous."}},
  };
  // English texts of the same page, none of which may remain in its main part. ">Sign out<"
  // carries the angle brackets so that it matches only the whole text of an element.
  const std::vector<std::string> english{
      "Your account",       "You are signed in as", "Account identifier", "twelve hours",
      "Search the catalog", "Open your workspace",  ">Sign out<",         "wrong account"};
  for (const auto& c : cases) {
    const PageLanguage& language = Offered().At(c.language);
    LanguageViews views(language);
    ASSERT_EQ(views.Error(), "");
    const std::string page = views.Render(
        "user.tpl", {{"login", "ada@example.org"}, {"subject", "s-1"}, {"Lang", language.Tag()}});
    // Searched in the whole page, because the lang attribute and the title stand outside the main
    // element.
    for (const auto& text : c.shown)
      EXPECT_NE(page.find(text), std::string::npos) << language.Tag() << ": " << text;
    // The page's own part; the frame around it is not translated yet.
    const std::size_t main = page.find("<main");
    // substr throws when its start is past the end, so a page without a main element has to stop
    // the test here.
    ASSERT_NE(main, std::string::npos);
    // The second argument is a length, hence the subtraction. Without a closing tag it becomes a
    // huge number, and substr then takes everything up to the end of the page.
    const std::string own = page.substr(main, page.find("</main>") - main);
    for (const auto& text : english)
      EXPECT_EQ(own.find(text), std::string::npos) << language.Tag() << ": " << text;
  }
}

TEST(TranslatedPagesTest, FailureTextsAreTranslatedWhereTheyAreShown) {
  LanguageViews views(Offered().At(1));
  ASSERT_EQ(views.Error(), "");
  // Title and Message go in as the English source texts and come out in German, so the translation
  // is looked up while the page is rendered. The caller passes no translated text.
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
  // Only the opening words are compared, which is enough to tell that the message was found in the
  // catalog.
  EXPECT_NE(page.find("Der Katalog war nicht erreichbar"), std::string::npos);
  // A title no catalog knows is shown as it is.
  const std::string other =
      views.Render("error.tpl", {{"Status", 404}, {"Title", "Not <Found>"}, {"Lang", "de"}});
  // The untranslated title is still escaped for HTML: "<Found>" must come out as "&lt;Found&gt;".
  // This page is also rendered without Message, Retry and FailurePage, so the view has to cope
  // with their absence.
  EXPECT_NE(other.find("<h1 class=\"h3\">Not &lt;Found&gt;</h1>"), std::string::npos);
}

// Three records: a data set, and two computing units of one owner, one with GPUs.
value SmallAnswer() {
  swagger::ModelsSearchResult r;
  swagger::ModelsDataModel data;
  data.ID = "d1";
  data.Name = "Ocean temperatures";
  // d1 gets no owner, so the owner filter "Data set" never selects it, although its kind carries
  // the same words in English.
  r.Data = {data};
  for (const char* id : {"c1", "c2"}) {
    swagger::ModelsComputingModel unit;
    unit.ID = id;
    unit.Name = std::string("Unit ") + id;
    unit.Owner = "Data set";  // a catalog text that is also a source text stays as it is
    r.Computing.push_back(unit);
  }
  // ExecutionRequirements starts out empty and has to be given a value before Gpus can be set. c2
  // is left without one, so the page has a record for each of the two GPU choices.
  r.Computing[0].ExecutionRequirements.emplace();
  r.Computing[0].ExecutionRequirements->Gpus = 2;
  return portal::RecordValue(std::move(r));
}

TEST(TranslatedPagesTest, TheSearchPageCountsNamesAndChoicesInEachLanguage) {
  // A language, the query parameters of one request, and what the page must and must not contain.
  // The texts in not_shown are English ones left over or a wrong plural form.
  struct SearchCase {
    std::size_t language;
    platform::http::param_list query;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  const std::string range = R"(<span class="result-range">)";
  const std::string total = R"(<span class="result-total">)";
  // The search text does not narrow the records here, it only appears in the heading: "ocean" with
  // gpu=yes still counts one, the unit c1. One result takes the singular "Ressource für", so
  // "Ressourcen für" must be absent. Kind "data" with owner "Data set" leaves nothing, because
  // both records of that owner are computing units. There the kind is translated to "Datensätze"
  // while the owner's name stays as it is.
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
        "aria-label=\"Retirer le filtre Type\u00a0: Unités de calcul\">Type\u00a0: Unités de "
        "calcul <span",
        ">Pertinence</a>", "Trier\u00a0:", R"(rtype-computing">Unité de calcul</span>)"},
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
    // New for each case, so nothing prepared for one query or language can reach the next.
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
  // A text with its "%s" markers and the pieces left around them. There is one piece more than
  // there are markers, and empty pieces are kept: "%s%s" gives three empty texts. A view can
  // therefore put its own markup between the pieces by position.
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
  // A table of its own lets the test call textPieces directly, without a template around it.
  platform::tmpl::function_table functions;
  pages::RegisterLanguageFunctions(functions, Offered().At(0));
  const auto* pieces = functions.find("textPieces");
  ASSERT_NE(pieces, nullptr);
  for (const auto& c : cases) {
    std::string error;
    const value args[] = {value(c.text)};
    const value out = (*pieces)(args, error);
    // Checked before the result is opened, since the loop below dereferences the list and each
    // text in it without a test of its own.
    ASSERT_EQ(error, "") << c.text;
    std::vector<std::string> got;
    for (const auto& piece : *out.if_list()) got.push_back(*piece.if_string());
    EXPECT_EQ(got, c.pieces) << c.text;
  }
  std::string error;
  // A number in place of a text has to be reported through error, so only the message is compared
  // and the result is ignored.
  const value none[] = {value(3)};
  (*pieces)(none, error);
  EXPECT_EQ(error, "textPieces: expected one text");
}

// A record of each kind with a fact or two, or none, for the cards below.
swagger::ModelsSearchResult CardRecords() {
  swagger::ModelsSearchResult r;
  // The record types share only the names of these members, so a generic lambda fills them for
  // each type. Each record must be complete before it goes into its list below, because the lists
  // take copies.
  auto named = [](auto& record, std::string id) {
    record.ID = id;
    record.Name = "Record " + id;
  };
  swagger::ModelsDataModel d1, d2, d3;
  named(d1, "d1");
  d1.Dtype = "netcdf";
  d1.Protocol = {"https", "opendap"};
  named(d2, "d2");
  d2.Protocol = {"", "ftp"};  // one protocol listed
  // Only named, like c2 and s2, but with a different outcome: a data set without facts has no line
  // at all, while a computing unit or storage without a price says "not given".
  named(d3, "d3");
  r.Data = {d1, d2, d3};
  swagger::ModelsComputingModel c1, c2;
  named(c1, "c1");
  c1.Owner = "Nordsee Marine Institute";
  c1.License = "GPL-3.0";
  c1.ExecutionRequirements.emplace();
  c1.ExecutionRequirements->Cpus = 16896;
  c1.ExecutionRequirements->Gpus = 2;
  // Counted in hundredths, so this is 1,234.56 euros on the card.
  c1.Price = 123456;
  named(c2, "c2");
  r.Computing = {c1, c2};
  swagger::ModelsDatacenterModel dc1, dc2;
  named(dc1, "dc1");
  dc1.Owner = "Nordlicht Climate Institute";
  dc1.Acronym = "NCH";
  swagger::ModelsDatacenterGpuModel h100, unnamed, a100;
  h100.Model = "NVIDIA H100";
  a100.Model = "A100";
  // Two GPUs of one model are counted together as "2 × NVIDIA H100". In dc2 the models differ, so
  // the first one names the group and "and others" follows. That first one has no model, which
  // gives "2 × GPU and others".
  dc1.Gpu = {h100, h100};
  // 32,000,000.00 in hundredths, a value too large for a signed 32-bit integer.
  dc1.BookingPrice = 3200000000;
  named(dc2, "dc2");
  // Without an owner the acronym alone stands as the site, where dc1 shows its owner with the
  // acronym in brackets.
  dc2.Acronym = "TWO";
  dc2.Gpu = {unnamed, a100};
  r.Datacenter = {dc1, dc2};
  swagger::ModelsStorageModel s1, s2;
  named(s1, "s1");
  s1.Size = 1536;
  s1.DCacronym = "NCH";
  s1.BookingPrice = 900;
  named(s2, "s2");
  r.Storage = {s1, s2};
  return r;
}

TEST(TranslatedPagesTest, TheCardsFactsKeptWithTheAnswerInEachLanguage) {
  // A record's id and its whole facts line in each language. An empty line means that the card
  // shows no facts.
  struct CardCase {
    std::string id, en, de, fr;
  };
  const std::string colon = nbsp + ":";  // French puts a no-break space before a colon
  const std::string euro = nbsp + "€";
  // The English lines are those the cards showed before their facts were kept with the answer.
  const std::vector<CardCase> cases{
      {"d1", "Format: netcdf · Protocols: https, opendap",
       "Format: netcdf · Protokolle: https, opendap",
       "Format" + colon + " netcdf · Protocoles" + colon + " https, opendap"},
      {"d2", "Protocol: ftp", "Protokoll: ftp", "Protocole" + colon + " ftp"},
      {"d3", "", "", ""},
      {"c1",
       "Owner: Nordsee Marine Institute · Licence: GPL-3.0 · Cores: 16,896 · GPUs: 2 · Price: "
       "€1,234.56",
       "Eigentümer: Nordsee Marine Institute · Lizenz: GPL-3.0 · Kerne: 16.896 · GPUs: 2 · "
       "Preis: 1.234,56" +
           euro,
       "Propriétaire" + colon + " Nordsee Marine Institute · Licence" + colon + " GPL-3.0 · Cœurs" +
           colon + " 16" + nnbsp + "896 · GPU" + colon + " 2 · Prix" + colon + " 1" + nnbsp +
           "234,56" + euro},
      {"c2", "Price: not given", "Preis: nicht angegeben", "Prix" + colon + " non indiqué"},
      {"dc1",
       "Site: Nordlicht Climate Institute (NCH) · GPUs: 2 × NVIDIA H100 · Booking price: "
       "€32,000,000.00",
       "Standort: Nordlicht Climate Institute (NCH) · GPUs: 2 × NVIDIA H100 · Buchungspreis: "
       "32.000.000,00" +
           euro,
       "Site" + colon + " Nordlicht Climate Institute (NCH) · GPU" + colon +
           " 2 × NVIDIA H100 · Prix de réservation" + colon + " 32" + nnbsp + "000" + nnbsp +
           "000,00" + euro},
      {"dc2", "Site: TWO · GPUs: 2 × GPU and others · Booking price: not given",
       "Standort: TWO · GPUs: 2 × GPU und weitere · Buchungspreis: nicht angegeben",
       "Site" + colon + " TWO · GPU" + colon + " 2 × GPU et autres · Prix de réservation" + colon +
           " non indiqué"},
      {"s1", "Size: 1.5 TiB · Datacenter: NCH · Booking price: €9.00",
       "Größe: 1,5 TiB · Rechenzentrum: NCH · Buchungspreis: 9,00" + euro,
       "Taille" + colon + " 1,5 Tio · Centre de données" + colon + " NCH · Prix de réservation" +
           colon + " 9,00" + euro},
      {"s2", "Booking price: not given", "Buchungspreis: nicht angegeben",
       "Prix de réservation" + colon + " non indiqué"},
  };
  const search::SearchAnswer answer(portal::RecordValue(CardRecords()));
  // Maps each id to its position among the hits, so the cases need not follow the answer's order.
  std::map<std::string, std::size_t> hit;
  for (std::size_t h = 0; h < answer.hits().size(); ++h) hit[*answer.hits()[h].id] = h;
  // Nine different ids must be found. A missing or repeated one stops the test here instead of
  // making hit.at() throw below.
  ASSERT_EQ(hit.size(), cases.size());
  for (const auto& c : cases) {
    const std::size_t h = hit.at(c.id);
    const search::HitFacts& facts = answer.facts(h);
    EXPECT_EQ(&answer.facts(h), &facts) << c.id;  // worked out once, then kept
    // The source language and the English catalog must give the same line. The languages are held
    // by pointer because the pairs refer to them and do not copy them.
    const std::vector<std::pair<const PageLanguage*, std::string>> lines{
        {&pages::SourceLanguage(), c.en},
        {&Offered().At(0), c.en},
        {&Offered().At(1), c.de},
        {&Offered().At(2), c.fr}};
    for (const auto& [language, want] : lines) {
      const std::string* line = answer.facts_line(h, *language);
      // Holds for d3 too: a record without facts gives a pointer to an empty text, not null.
      ASSERT_NE(line, nullptr) << c.id;
      EXPECT_EQ(*line, want) << c.id << " " << language->Tag();
      EXPECT_EQ(answer.facts_line(h, *language), line) << c.id;  // kept for the next page
      // Builds the line afresh from the kept facts, to show that the stored line says the same.
      EXPECT_EQ(search::FactsLine(facts.facts, *language), want) << c.id;
    }
    // A card without facts shows no line: its record is null.
    EXPECT_EQ(answer.facts_record(h, nullptr).is_null(), c.en.empty()) << c.id;
  }
}

// The word searched for is marked in the excerpt, while the facts line repeats the same owner
// without a mark. Both lines must carry translated labels.
TEST(TranslatedPagesTest, ASearchCardInGermanAndFrench) {
  struct PageCase {
    std::size_t language;
    std::vector<std::string> shown;
  };
  const std::vector<PageCase> cases{
      {1,
       {"<p class=\"result-excerpt\">Eigentümer: <mark>Nordsee</mark> Marine Institute</p>",
        "<p class=\"result-facts\">Eigentümer: Nordsee Marine Institute · Lizenz: GPL-3.0 · "
        "Kerne: 16.896 · GPUs: 2 · Preis: 1.234,56" +
            nbsp + "€</p>"}},
      {2,
       {"<p class=\"result-excerpt\">Propriétaire" + nbsp +
            ": <mark>Nordsee</mark> Marine "
            "Institute</p>",
        "<p class=\"result-facts\">Propriétaire" + nbsp + ": Nordsee Marine Institute · Licence" +
            nbsp + ": GPL-3.0 · Cœurs" + nbsp + ": 16" + nnbsp + "896 · GPU" + nbsp + ": 2 · Prix" +
            nbsp + ": 1" + nnbsp + "234,56" + nbsp + "€</p>"}},
  };
  for (const auto& c : cases) {
    const PageLanguage& language = Offered().At(c.language);
    LanguageViews views(language);
    ASSERT_EQ(views.Error(), "");
    search::PreparedAnswers answers;
    const value list = portal::RecordValue(CardRecords());
    const std::string page = views.Render(
        "search.tpl", {{"list", list},
                       {"Search", search::SearchView(list, {{"q", "nordsee"}}, answers)},
                       {"Lang", language.Tag()}});
    for (const auto& text : c.shown)
      EXPECT_NE(page.find(text), std::string::npos) << language.Tag() << ": " << text;
    // "GPUs:" is left out because German writes it the same way. "Licence:" can be listed although
    // French uses the word, since a no-break space stands before the French colon and the two
    // texts differ.
    for (const std::string english : {"Owner:", "Licence:", "Cores:", "Price:"})
      EXPECT_EQ(page.find(english), std::string::npos) << language.Tag() << ": " << english;
  }
}

}  // namespace
