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
  // cannot be read (a folder among them).
  static Result<std::unique_ptr<InputFile>> open(const std::string& path);

  std::string_view data() const { return data_; }
  // Drops the resident pages that lie wholly inside [begin, end); reading them again is allowed.
  void release(size_t begin, size_t end) const;

 private:
  InputFile() = default;
  std::string_view data_;
  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::string copy_;
};

}  // namespace tessaly
