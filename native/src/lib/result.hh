// Result of a host command: a value or the error text the page receives.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quex {

/// The error side of a Result: the text handed to the page as it stands.
struct Failure {
  std::string text;
};

/// A value or a Failure. Commands return this at their boundary instead of throwing.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}            // NOLINT(google-explicit-constructor)
  Result(Failure failure) : v_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(v_); }
  const T& value() const& { return std::get<T>(v_); }
  T&& value() && { return std::get<T>(std::move(v_)); }
  const std::string& error() const { return std::get<Failure>(v_).text; }

 private:
  std::variant<T, Failure> v_;
};

}  // namespace quex
