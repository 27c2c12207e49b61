/*
 * Works out what a hit's card shows and which further texts of its record a search can match.
 * Facts builds a list free of any language, with labels marked for translation but not yet
 * translated, so one list serves pages in every language. FactText and FactsLine then write it in
 * a given language. Templates reach the result through the cardFacts function, which prefers the
 * line the answer keeps and writes one itself when there is none.
 */
#include "search/hit_card.hpp"

#include <utility>

#include "pages/record_format.hpp"
#include "search/answer.hpp"

namespace search {

namespace {

using platform::i18n::N_;
using platform::tmpl::value;

// A missing text leaves the fact out altogether, so callers need not test for it.
void AddText(std::string_view key, const char* label, std::string text, std::vector<Fact>& out) {
  if (!text.empty()) out.push_back({key, label, Fact::Form::Text, std::move(text)});
}

void AddNumber(std::string_view key, const char* label, Fact::Form form, std::int64_t n,
               std::vector<Fact>& out) {
  out.push_back({key, label, form, {}, n});
}

// The catalog sends no price as 0, which is no offer to give the thing away: the card says so.
void AddPrice(std::string_view key, const char* label, std::int64_t cents, std::vector<Fact>& out) {
  // Unlike a count or size of zero, a missing price still makes a fact: it is stored as 0, which
  // FactText writes as "not given".
  AddNumber(key, label, Fact::Form::Price, cents > 0 ? cents : 0, out);
}

void AddSearched(const char* label, const std::string& text, std::vector<LabeledText>& out) {
  if (!text.empty()) out.push_back({label, text});
}

}  // namespace

std::vector<Fact> Facts(const swagger::ModelsDataModel& r) {
  std::vector<Fact> out;
  AddText("format", N_("Format:"), r.Dtype, out);
  std::string protocols;
  std::size_t listed = 0;
  for (const auto& p : r.Protocol) {
    // Empty entries count neither for the separator nor for the label: "a", "", "b" gives "a, b"
    // with the plural label. If nothing is listed, AddText drops the fact.
    if (p.empty()) continue;
    if (listed++ > 0) protocols += ", ";
    protocols += p;
  }
  // A label, with no number beside it, is either singular or plural in every language.
  AddText("protocols", listed == 1 ? N_("Protocol:") : N_("Protocols:"), std::move(protocols), out);
  return out;
}

std::vector<Fact> Facts(const swagger::ModelsComputingModel& r) {
  std::vector<Fact> out;
  AddText("owner", N_("Owner:"), r.Owner, out);
  AddText("licence", N_("Licence:"), r.License, out);
  // The requirements may be absent, and a count of zero within them is left out rather than shown.
  if (const auto& needs = r.ExecutionRequirements) {
    if (needs->Cpus > 0) AddNumber("cores", N_("Cores:"), Fact::Form::Count, needs->Cpus, out);
    if (needs->Gpus > 0) AddNumber("gpus", N_("GPUs:"), Fact::Form::Count, needs->Gpus, out);
  }
  AddPrice("price", N_("Price:"), r.Price, out);
  return out;
}

std::vector<Fact> Facts(const swagger::ModelsDatacenterModel& r) {
  std::vector<Fact> out;
  std::string site = r.Owner;
  // Owner X with acronym Y gives "X (Y)", an acronym alone gives "Y", and with neither the fact is
  // left out.
  if (!r.Acronym.empty()) site += site.empty() ? r.Acronym : " (" + r.Acronym + ")";
  AddText("site", N_("Site:"), std::move(site), out);
  if (!r.Gpu.empty())
    out.push_back({"gpus", N_("GPUs:"), Fact::Form::Gpus, r.Gpu.front().Model,
                   static_cast<std::int64_t>(r.Gpu.size()),
                   r.Gpu.back().Model != r.Gpu.front().Model});
  AddPrice("booking_price", N_("Booking price:"), r.BookingPrice, out);
  return out;
}

std::vector<Fact> Facts(const swagger::ModelsStorageModel& r) {
  std::vector<Fact> out;
  if (r.Size > 0) AddNumber("size", N_("Size:"), Fact::Form::Size, r.Size, out);
  AddText("datacenter", N_("Datacenter:"), r.DCacronym, out);
  AddPrice("booking_price", N_("Booking price:"), r.BookingPrice, out);
  return out;
}

std::string FactText(const Fact& fact, const pages::PageLanguage& language) {
  switch (fact.form) {
    case Fact::Form::Text:
      return fact.text;
    case Fact::Form::Count:
      return pages::Thousands(fact.number, language);
    case Fact::Form::Size:
      return pages::Gibibytes(fact.number, language);
    case Fact::Form::Price:
      return fact.number > 0 ? pages::Price(fact.number, language)
                             : std::string(language.T(N_("not given")));
    case Fact::Form::Gpus: {
      // Four GPUs of model X give "4 × X"; a GPU without a model name is called by the translated
      // word for GPU. When others is set, this whole text fills the place of %s.
      std::string gpus = pages::Thousands(fact.number, language) + " × ";
      gpus += fact.text.empty() ? language.T(N_("GPU")) : fact.text;
      return fact.others ? pages::Fill(language.T(N_("%s and others")), "%s", gpus) : gpus;
    }
  }
  return fact.text;
}

// Joins the facts into text such as "Cores: 8 · GPUs: 2", translating the labels here. An empty
// list gives an empty string.
std::string FactsLine(std::span<const Fact> facts, const pages::PageLanguage& language) {
  std::string out;
  for (const Fact& fact : facts) {
    if (!out.empty()) out += " · ";
    out += language.T(fact.label);
    out += ' ';
    out += FactText(fact, language);
  }
  return out;
}

std::string_view record_type_name(const HitFacts*) { return "search.HitFacts"; }

// Exposes no fields: a template can only hand the record on to cardFacts.
bool record_field(const std::shared_ptr<const HitFacts>&, std::string_view, value&) {
  return false;
}

void RegisterCardFunctions(platform::tmpl::function_table& functions,
                           const pages::PageLanguage& language) {
  // The language is captured by reference and must outlive the function table. Any call without
  // exactly one argument holding a hit's facts sets the error and returns an empty value.
  functions.add("cardFacts", [&language](std::span<const value> args, std::string& error) {
    const HitFacts* facts = args.size() == 1 ? args[0].as<HitFacts>() : nullptr;
    if (!facts) {
      error = "cardFacts: expected the facts of a hit";
      return value();
    }
    const std::string* line = facts->answer->facts_line(facts->hit, language);
    // The answer keeps lines for a limited number of languages; for a further one the line is
    // written anew at each call.
    if (!line) return value(FactsLine(facts->facts, language));
    // Shares what keeps the facts alive, the page's own parts: no copy.
    const auto& owner = std::get<std::shared_ptr<const platform::tmpl::record>>(args[0].raw());
    // Points at the kept line but shares the record's owner, so the line stays valid only because
    // that owner keeps the answer alive.
    return value(std::shared_ptr<const std::string>(owner, line));
  });
}

void AddOtherTexts(const swagger::ModelsDataModel& r, std::vector<LabeledText>& out) {
  AddSearched(N_("Description:"), r.Description, out);
  AddSearched(N_("Format:"), r.Dtype, out);
  // Protocols are added one by one, not joined as on the card, so a match falls within a single
  // protocol.
  for (const auto& p : r.Protocol) AddSearched(N_("Protocol:"), p, out);
}

// Includes the description, which the card's facts leave out, and omits the numbers and the price.
void AddOtherTexts(const swagger::ModelsComputingModel& r, std::vector<LabeledText>& out) {
  AddSearched(N_("Owner:"), r.Owner, out);
  AddSearched(N_("Description:"), r.Description, out);
  AddSearched(N_("Licence:"), r.License, out);
}

// Owner and acronym stay separate texts with their own labels, though the card joins them as the
// site.
void AddOtherTexts(const swagger::ModelsDatacenterModel& r, std::vector<LabeledText>& out) {
  AddSearched(N_("Owner:"), r.Owner, out);
  AddSearched(N_("Acronym:"), r.Acronym, out);
  AddSearched(N_("Description:"), r.Description, out);
}

// Size and price are numbers and are not offered as texts to search.
void AddOtherTexts(const swagger::ModelsStorageModel& r, std::vector<LabeledText>& out) {
  AddSearched(N_("Datacenter:"), r.DCacronym, out);
  AddSearched(N_("Description:"), r.Description, out);
}

}  // namespace search
