#pragma once
// An input file's bytes, mapped into memory read-only (or read whole where it cannot be
// mapped). Pages already consumed can be handed back so a long file does not stay resident.
#include <memory>
#include <string>
#include <string_view>

#include "result.h"

namespace tessaly {

class InputFile {
 public:
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Errors: "open PATH: MESSAGE" when it cannot be opened, "read PATH: MESSAGE" when it
  // cannot be read (a folder, and anything else that is not a regular file, among them).
  static Result<std::unique_ptr<InputFile>> open(const std::string& path);

  std::string_view data() const { return data_; }
  // Drops the resident pages that lie wholly inside [begin, end); reading them again is allowed.
  void release(size_t begin, size_t end) const;
  // True when the file was cut short by someone else while mapped: the missing part read as
  // zero bytes instead of killing the process, and what was read must not be trusted.
  bool truncatedWhileRead() const;

 private:
  InputFile() = default;
  std::string_view data_;
  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::string copy_;
  struct GuardSlot* guard_ = nullptr;
};

}  // namespace tessaly
