#include "portal/catalog_readiness.hpp"

#include <chrono>

namespace portal {

namespace {

constexpr auto ProbeFreshFor = std::chrono::seconds(3);
constexpr const char* ProbeID = "readiness-probe";
// A catalog slower than this counts as failing: the answer about it must not wait on it.
constexpr auto ProbeTimeout = std::chrono::seconds(1);

boost::asio::awaitable<std::optional<std::string>> ProbeCatalog(
    std::shared_ptr<swagger::APIClient> catalog) {
  std::string id = ProbeID;
  auto answer = co_await catalog->DataApi.DataControllerGetDataByID(
      swagger::Background().WithValue(swagger::ContextDeadline,
                                      std::chrono::steady_clock::now() + ProbeTimeout),
      std::move(id));
  if (answer.response && answer.response->status < 500) co_return std::nullopt;
  co_return answer.err ? answer.err.Error() : std::string("no answer");
}

}  // namespace

platform::ops::readiness_check CatalogReadiness(std::shared_ptr<swagger::APIClient> catalog) {
  return platform::ops::cached([catalog] { return ProbeCatalog(catalog); }, ProbeFreshFor);
}

}  // namespace portal
