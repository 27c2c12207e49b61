// The pages of the last sitemap built, shared by every request until it is too old.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace controllers {

// How long a sitemap is served before the catalog is asked again.
inline constexpr std::chrono::minutes kSitemapLifetime{5};

struct SitemapPages {
  std::vector<std::string> pages;
  std::chrono::steady_clock::time_point made;
};

class LastSitemapPages {
 public:
  // The pages kept, unless they are older than kSitemapLifetime; null then.
  std::shared_ptr<const SitemapPages> Fresh() const {
    std::lock_guard lock(mutex_);
    if (last_ && std::chrono::steady_clock::now() - last_->made < kSitemapLifetime) return last_;
    return nullptr;
  }
  void Keep(std::shared_ptr<const SitemapPages> pages) {
    std::lock_guard lock(mutex_);
    last_.swap(pages);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const SitemapPages> last_;
};

}  // namespace controllers
