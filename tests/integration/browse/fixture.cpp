#include "tests/integration/browse/fixture.hpp"

#include <memory>

namespace browse_test {

namespace {

// Built before the first test and stopped after the last one.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    catalog = std::make_unique<CatalogStub>();
    portal = std::make_unique<Portal>(catalog->port());
  }
  void TearDown() override {
    portal.reset();
    catalog.reset();
  }
  std::unique_ptr<CatalogStub> catalog;
  std::unique_ptr<Portal> portal;
};

Environment* const environment =
    static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

}  // namespace

CatalogStub& Catalog() { return *environment->catalog; }
Portal& App() { return *environment->portal; }

}  // namespace browse_test
