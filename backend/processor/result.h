#pragma once
// Every engine operation answers a value or one error text; nothing throws across it.
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

inline constexpr const char* kErrOutOfMemory = "内存不足，无法完成该操作";

// The text of the exception being handled, for use inside a catch block at the edge of an
// operation: running out of memory in words of its own, anything else after the operation's
// name, never a library's bare message such as "std::bad_alloc".
inline std::string caughtFailureText(std::string_view operation) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  } catch (const std::length_error&) {  // a size past what can be allocated
    return kErrOutOfMemory;
  } catch (const std::exception& e) {
    return std::string(operation) + ": " + e.what();
  } catch (...) {
    return std::string(operation) + ": unexpected failure";
  }
}

}  // namespace tessaly
