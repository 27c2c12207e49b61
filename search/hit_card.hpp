// What a result card tells of its record besides the name: the facts people choose by (owner,
// licence, formats, size, price...), and the other texts a search matches, for an excerpt when
// the name and short description do not hold the word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"

namespace search {

// The facts of a record in the order a card shows them, as one line ("Owner: UniA · Licence:
// MIT · Price: €1.20"): a card shows them as text, which costs a page little. A fact the
// record lacks is left out, but for the price of a kind that has one.
std::string Facts(const swagger::ModelsDataModel& r);
std::string Facts(const swagger::ModelsComputingModel& r);
std::string Facts(const swagger::ModelsDatacenterModel& r);
std::string Facts(const swagger::ModelsStorageModel& r);

// A searched text of a record with what a card calls it.
struct LabeledText {
  std::string_view label;  // a constant
  std::string_view text;   // the record's
};

// The texts other than the name and short description that the catalog searches, in the
// order an excerpt prefers them.
void AddOtherTexts(const swagger::ModelsDataModel& r, std::vector<LabeledText>& out);
void AddOtherTexts(const swagger::ModelsComputingModel& r, std::vector<LabeledText>& out);
void AddOtherTexts(const swagger::ModelsDatacenterModel& r, std::vector<LabeledText>& out);
void AddOtherTexts(const swagger::ModelsStorageModel& r, std::vector<LabeledText>& out);

}  // namespace search
