#include "tests/integration/browse/fixture.hpp"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "tests/support/program_wide.hpp"

namespace browse_test {

namespace {

// A database of users' own work in a directory of the program's own, removed at its end.
struct WorkDatabase {
  std::filesystem::path dir = [] {
    char pattern[] = "/tmp/zuscout-browse-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(pattern);
  }();
  std::shared_ptr<store::work_store> store = [this] {
    auto opened = store::work_store::open("sqlite:" + (dir / "zuscout.db").string());
    if (!opened) throw std::runtime_error(opened.error().message);
    return std::shared_ptr<store::work_store>(std::move(*opened));
  }();
  ~WorkDatabase() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The portal is stopped before its store goes.
struct Services {
  test_support::scripted_catalog catalog;
  WorkDatabase work;
  test_support::in_process_portal portal{
      {.catalog = test_support::catalog_at(catalog.port()), .store = work.store}};
};

const test_support::program_wide<Services> services;

}  // namespace

test_support::scripted_catalog& Catalog() { return services->catalog; }
test_support::in_process_portal& App() { return services->portal; }
store::work_store& Store() { return *services->work.store; }

}  // namespace browse_test
