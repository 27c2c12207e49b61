// What a result card tells of its record besides the name: the facts people choose by (owner,
// licence, formats, size, price...), and the other texts a search matches, for an excerpt when
// the name and short description do not hold the word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "pages/page_language.hpp"
#include "platform/tmpl/engine.hpp"

namespace search {

class SearchAnswer;

// One fact of a card as its record gives it, the same in every language; a page writes it in
// its own (FactsLine).
struct Fact {
  enum class Form {
    Text,   // text as it is
    Count,  // number, as the language writes numbers
    Size,   // number GiB
    Price,  // number euro cents; 0 when the catalog gives none
    Gpus,   // number GPUs of the model text ("" when unnamed), others when not all are
  };
  std::string_view key;  // for programs: "owner", "booking_price"
  const char* label;     // what the card calls it, a source text ("Owner:")
  Form form = Form::Text;
  std::string text;
  std::int64_t number = 0;
  bool others = false;
};

// The facts of a record in the order a card shows them. A fact the record lacks is left out,
// but for the price of a kind that has one.
std::vector<Fact> Facts(const swagger::ModelsDataModel& r);
std::vector<Fact> Facts(const swagger::ModelsComputingModel& r);
std::vector<Fact> Facts(const swagger::ModelsDatacenterModel& r);
std::vector<Fact> Facts(const swagger::ModelsStorageModel& r);

// The facts as one line in language ("Owner: UniA · Licence: MIT · Price: €1.20"): a card
// shows them as text, which costs a page little.
std::string FactsLine(std::span<const Fact> facts, const pages::PageLanguage& language);
// The value of one fact in language ("€1.20", "2 × NVIDIA H100").
std::string FactText(const Fact& fact, const pages::PageLanguage& language);

// A hit's facts as its answer keeps them, for templates a record (search.HitFacts) that
// {{cardFacts .}} writes in the page's language.
struct HitFacts {
  const SearchAnswer* answer;
  std::size_t hit;
  std::vector<Fact> facts;
};
std::string_view record_type_name(const HitFacts*);
// It has no fields: what a page shows of it depends on the page's language.
bool record_field(const std::shared_ptr<const HitFacts>& self, std::string_view name,
                  platform::tmpl::value& out);

// Enters cardFacts, which writes a HitFacts in language, into the function table.
void RegisterCardFunctions(platform::tmpl::function_table& functions,
                           const pages::PageLanguage& language);

// A searched text of a record with what a card calls it.
struct LabeledText {
  const char* label;      // a constant source text ("Owner:"), translated where shown
  std::string_view text;  // the record's
};

// The texts other than the name and short description that the catalog searches, in the
// order an excerpt prefers them.
void AddOtherTexts(const swagger::ModelsDataModel& r, std::vector<LabeledText>& out);
void AddOtherTexts(const swagger::ModelsComputingModel& r, std::vector<LabeledText>& out);
void AddOtherTexts(const swagger::ModelsDatacenterModel& r, std::vector<LabeledText>& out);
void AddOtherTexts(const swagger::ModelsStorageModel& r, std::vector<LabeledText>& out);

}  // namespace search
