#pragma once
// Every engine operation answers a value or one error text; nothing throws across it.
#include <optional>
#include <string>
#include <utility>

namespace tessaly {

// Empty optional means success.
using MaybeError = std::optional<std::string>;

template <class T>
struct Result {
  std::optional<T> value;
  std::string error;

  static Result ok(T v) { return Result{std::move(v), {}}; }
  static Result fail(std::string text) { return Result{std::nullopt, std::move(text)}; }
  explicit operator bool() const { return value.has_value(); }
};

}  // namespace tessaly
