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

void AddFact(std::string_view label, std::string_view text, std::string& out) {
  if (text.empty()) return;
  if (!out.empty()) out += " · ";
  out.append(label).append(": ").append(text);
}

// The catalog sends no price as 0, which is no offer to give the thing away.
void AddPrice(std::string_view label, std::int64_t cents, std::string& out) {
  AddFact(label, cents > 0 ? pages::Price(cents) : std::string("not given"), out);
}

void AddText(std::string_view label, const std::string& text, std::vector<LabeledText>& out) {
  if (!text.empty()) out.push_back({label, text});
}

}  // namespace

std::string Facts(const swagger::ModelsDataModel& r) {
  std::string out;
  AddFact("Format", r.Dtype, out);
  AddFact(r.Protocol.size() == 1 ? "Protocol" : "Protocols", Joined(r.Protocol), out);
  return out;
}

std::string Facts(const swagger::ModelsComputingModel& r) {
  std::string out;
  AddFact("Owner", r.Owner, out);
  AddFact("Licence", r.License, out);
  if (const auto& needs = r.ExecutionRequirements) {
    if (needs->Cpus > 0) AddFact("Cores", pages::Thousands(needs->Cpus), out);
    if (needs->Gpus > 0) AddFact("GPUs", pages::Thousands(needs->Gpus), out);
  }
  AddPrice("Price", r.Price, out);
  return out;
}

std::string Facts(const swagger::ModelsDatacenterModel& r) {
  std::string out;
  std::string site = r.Owner;
  if (!r.Acronym.empty()) site += site.empty() ? r.Acronym : " (" + r.Acronym + ")";
  AddFact("Site", site, out);
  if (!r.Gpu.empty()) {
    std::string gpus = pages::Thousands(static_cast<std::int64_t>(r.Gpu.size())) + " × ";
    gpus += r.Gpu.front().Model.empty() ? "GPU" : r.Gpu.front().Model;
    if (r.Gpu.size() > 1 && r.Gpu.back().Model != r.Gpu.front().Model) gpus += " and others";
    AddFact("GPUs", gpus, out);
  }
  AddPrice("Booking price", r.BookingPrice, out);
  return out;
}

std::string Facts(const swagger::ModelsStorageModel& r) {
  std::string out;
  if (r.Size > 0) AddFact("Size", pages::Gibibytes(r.Size), out);
  AddFact("Datacenter", r.DCacronym, out);
  AddPrice("Booking price", r.BookingPrice, out);
  return out;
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
