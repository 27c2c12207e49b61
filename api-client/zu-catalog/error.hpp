// The error values of catalog calls. Calls never throw: they return an error beside the result,
// and its kind says what went wrong, so that callers never read it out of the text.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>

namespace swagger {

enum class ErrorKind {
  None,            // no error
  NotFound,        // the catalog answered 404: it holds no such record
  Status,          // any other status of 300 or more
  Unreachable,     // no answer came back: refused, broken off, redirected in a loop
  TimedOut,        // no whole answer within the call's time (zu-catalog-timeout, the page's)
  BadAnswer,       // an answer below 300 that does not decode into the records asked for
  InvalidRequest,  // the request could not be built, so nothing was sent
};

// The error of a call answered with a status of 300 or more.
class GenericSwaggerError {
 public:
  GenericSwaggerError(std::string body, std::string error, unsigned status, std::any model = {})
      : body_(std::move(body)),
        error_(std::move(error)),
        status_(status),
        model_(std::move(model)) {}
  // The status text as received, e.g. "404 Not Found".
  std::string Error() const { return error_; }
  // The whole response body.
  const std::string& Body() const { return body_; }
  // The status code, e.g. 404.
  unsigned StatusCode() const { return status_; }
  // A decoded error record; no call fills it.
  const std::any& Model() const { return model_; }

 private:
  std::string body_;
  std::string error_;
  unsigned status_;
  std::any model_;
};

// An error, or none. Callers name it Error; the class itself cannot bear that name because
// a C++ class cannot have a member function of its own name, and `Error()` is the accessor
// callers use, as on GenericSwaggerError.
class error {
 public:
  error() = default;  // no error
  // A failure without an answer's status: Unreachable, TimedOut, BadAnswer or InvalidRequest.
  error(ErrorKind kind, std::string text) : text_(std::move(text)), kind_(kind) {}
  error(GenericSwaggerError e)
      : text_(e.Error()),
        kind_(e.StatusCode() == 404 ? ErrorKind::NotFound : ErrorKind::Status),
        swagger_(std::make_shared<const GenericSwaggerError>(std::move(e))) {}

  explicit operator bool() const { return kind_ != ErrorKind::None; }
  ErrorKind Kind() const { return kind_; }
  // The catalog holds no such record: a page says so rather than calling the catalog broken.
  bool NotFound() const { return kind_ == ErrorKind::NotFound; }
  std::string Error() const { return text_; }
  // The status error when this is one, else null.
  const GenericSwaggerError* swagger() const { return swagger_.get(); }
  // The call ran out of time: the page answers 504 rather than 502.
  bool TimedOut() const { return kind_ == ErrorKind::TimedOut; }

 private:
  std::string text_;
  ErrorKind kind_ = ErrorKind::None;
  std::shared_ptr<const GenericSwaggerError> swagger_;
};

using Error = error;

}  // namespace swagger
