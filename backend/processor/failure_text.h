#pragma once
// How an operation's unexpected failure reads to the user.
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaly {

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
