// The error values of catalog calls. Calls never throw: they return an error beside the result.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>

namespace swagger {

// The error of a call answered with a status of 300 or more.
class GenericSwaggerError {
 public:
  GenericSwaggerError(std::string body, std::string error, std::any model = {})
      : body_(std::move(body)), error_(std::move(error)), model_(std::move(model)) {}
  // The status text as received, e.g. "404 Not Found".
  std::string Error() const { return error_; }
  // The whole response body.
  const std::string& Body() const { return body_; }
  // A decoded error record; no call fills it.
  const std::any& Model() const { return model_; }

 private:
  std::string body_;
  std::string error_;
  std::any model_;
};

// An error, or none. Callers name it Error; the class itself cannot bear that name because
// a C++ class cannot have a member function of its own name, and `Error()` is the accessor
// callers use, as on GenericSwaggerError.
class error {
 public:
  error() = default;  // no error
  explicit error(std::string text) : text_(std::move(text)), set_(true) {}
  // A call that got no whole answer in its time.
  static error timeout(std::string text) {
    error e(std::move(text));
    e.timed_out_ = true;
    return e;
  }
  error(GenericSwaggerError e)
      : text_(e.Error()),
        swagger_(std::make_shared<const GenericSwaggerError>(std::move(e))),
        set_(true) {}

  explicit operator bool() const { return set_; }
  std::string Error() const { return text_; }
  // The status error when this is one, else null.
  const GenericSwaggerError* swagger() const { return swagger_.get(); }
  bool TimedOut() const { return timed_out_; }

 private:
  std::string text_;
  std::shared_ptr<const GenericSwaggerError> swagger_;
  bool set_ = false;
  bool timed_out_ = false;
};

using Error = error;

}  // namespace swagger
