// When a workflow runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Dates, Cron and Events are kept as text without any check, so malformed text would be stored
// unchanged. The two flags start as false and Duration as 0.
struct ModelsWorkflowSchedule {
  bool IsService = false;
  std::string StartDate;
  std::string StopDate;
  std::string Cron;
  std::int32_t Duration = 0;
  std::string Events;
  bool IsBooked = false;
};

// The first texts differ in case style: "IsService" starts with a capital and "isBooked" does not.
// They must be kept as spelled, since a changed letter makes a different name.
constexpr auto record_fields(const ModelsWorkflowSchedule*) {
  using T = ModelsWorkflowSchedule;
  return std::tuple{field("IsService", &T::IsService, "IsService", Written::if_set),
                    field("StartDate", &T::StartDate, "StartDate", Written::if_set),
                    field("StopDate", &T::StopDate, "StopDate", Written::if_set),
                    field("cron", &T::Cron, "Cron", Written::if_set),
                    field("duration", &T::Duration, "Duration", Written::if_set),
                    field("events", &T::Events, "Events", Written::if_set),
                    field("isBooked", &T::IsBooked, "IsBooked", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsWorkflowSchedule*) {
  return "swagger.ModelsWorkflowSchedule";
}

}  // namespace swagger
