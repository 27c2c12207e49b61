// What a failure page says: the status, what happened, and the ways on from it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform::web {

// The title and message are source texts (marked with i18n::N_ where they are written), which
// a failure template translates into the page's language.
struct failure {
  failure() = default;
  failure(unsigned status_code, std::string title_text = {}, std::string message_text = {},
          std::string retry_link = {})
      : status(status_code),
        title(std::move(title_text)),
        message(std::move(message_text)),
        retry(std::move(retry_link)) {}

  unsigned status = 500;
  std::string title;    // empty: the status's reason phrase
  std::string message;  // a sentence for the reader; may be empty
  std::string retry;    // a link offered as "Try again"; may be empty
  // A link back to where the reader was, and its whole text ("Back to the map"); may be empty.
  std::string back, back_label;
  // The search the failed page was for, kept in a search box; none: no box.
  std::optional<std::string> search_word;
};

}  // namespace platform::web
