#include "search/hit_card.hpp"

#include <utility>

#include "pages/record_format.hpp"

namespace search {

namespace {

// "https, opendap".
std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) {
    if (t.empty()) continue;
    if (!out.empty()) out += ", ";
    out += t;
  }
  return out;
}

void AddText(std::string_view label, const std::string& text, std::vector<CardFact>& out) {
  if (!text.empty()) out.emplace_back(label, text);
}

// The catalog sends no price as 0, which is no offer to give the thing away.
void AddPrice(std::string_view label, std::int64_t cents, std::vector<CardFact>& out) {
  out.emplace_back(label, cents > 0 ? pages::Price(cents) : std::string("not given"));
}

void AddText(std::string_view label, const std::string& text, std::vector<LabeledText>& out) {
  if (!text.empty()) out.push_back({label, text});
}

}  // namespace

std::string_view record_type_name(const CardFact*) { return "search.CardFact"; }

platform::tmpl::member_table<CardFact> record_members(const CardFact*) {
  static constexpr std::pair<std::string_view, platform::tmpl::value CardFact::*> kFields[] = {
      {"Label", &CardFact::label}, {"Text", &CardFact::text}};
  return kFields;
}

void AddFacts(const swagger::ModelsDataModel& r, std::vector<CardFact>& out) {
  AddText("Format", r.Dtype, out);
  AddText(r.Protocol.size() == 1 ? "Protocol" : "Protocols", Joined(r.Protocol), out);
}

void AddFacts(const swagger::ModelsComputingModel& r, std::vector<CardFact>& out) {
  AddText("Owner", r.Owner, out);
  AddText("Licence", r.License, out);
  if (const auto& needs = r.ExecutionRequirements) {
    if (needs->Cpus > 0) out.emplace_back("Cores", pages::Thousands(needs->Cpus));
    if (needs->Gpus > 0) out.emplace_back("GPUs", pages::Thousands(needs->Gpus));
  }
  AddPrice("Price", r.Price, out);
}

void AddFacts(const swagger::ModelsDatacenterModel& r, std::vector<CardFact>& out) {
  std::string site = r.Owner;
  if (!r.Acronym.empty()) site += site.empty() ? r.Acronym : " (" + r.Acronym + ")";
  AddText("Site", site, out);
  if (!r.Gpu.empty()) {
    std::string gpus = pages::Thousands(static_cast<std::int64_t>(r.Gpu.size())) + " × ";
    gpus += r.Gpu.front().Model.empty() ? "GPU" : r.Gpu.front().Model;
    if (r.Gpu.size() > 1 && r.Gpu.back().Model != r.Gpu.front().Model) gpus += " and others";
    out.emplace_back("GPUs", std::move(gpus));
  }
  AddPrice("Booking price", r.BookingPrice, out);
}

void AddFacts(const swagger::ModelsStorageModel& r, std::vector<CardFact>& out) {
  if (r.Size > 0) out.emplace_back("Size", pages::Gibibytes(r.Size));
  AddText("Datacenter", r.DCacronym, out);
  AddPrice("Booking price", r.BookingPrice, out);
}

void AddOtherTexts(const swagger::ModelsDataModel& r, std::vector<LabeledText>& out) {
  AddText("Description", r.Description, out);
  AddText("Format", r.Dtype, out);
  for (const auto& p : r.Protocol) AddText("Protocol", p, out);
}

void AddOtherTexts(const swagger::ModelsComputingModel& r, std::vector<LabeledText>& out) {
  AddText("Owner", r.Owner, out);
  AddText("Description", r.Description, out);
  AddText("Licence", r.License, out);
}

void AddOtherTexts(const swagger::ModelsDatacenterModel& r, std::vector<LabeledText>& out) {
  AddText("Owner", r.Owner, out);
  AddText("Acronym", r.Acronym, out);
  AddText("Description", r.Description, out);
}

void AddOtherTexts(const swagger::ModelsStorageModel& r, std::vector<LabeledText>& out) {
  AddText("Datacenter", r.DCacronym, out);
  AddText("Description", r.Description, out);
}

}  // namespace search
