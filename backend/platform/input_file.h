#pragma once
// An input file's bytes, mapped into memory read-only (or read whole where it cannot be
// mapped), and readable with plain reads at any offset, which long files are read by.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "result.h"

namespace tessaly {

// What tells one version of a file from another: its size, when it was last written, and
// which file it is (device and inode, or volume and file index). Equal stamps mean the file
// was, as far as the system can tell, not changed in between.
struct FileStamp {
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds (POSIX) or 100-ns ticks (Windows)
  uint64_t device = 0;
  uint64_t node = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class InputFile {
 public:
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Errors: "open PATH: MESSAGE" when it cannot be opened, "read PATH: MESSAGE" when it
  // cannot be read (a folder, and anything else that is not a regular file, among them).
  static Result<std::unique_ptr<InputFile>> open(const std::string& path);

  std::string_view data() const { return data_; }
  // The file as it was when opened.
  const FileStamp& stamp() const { return stamp_; }
  // True when the file was cut short by someone else while mapped: the missing part read as
  // zero bytes instead of killing the process, and what was read must not be trusted.
  bool truncatedWhileRead() const;
  // Copies up to n bytes from `offset` into `into` with reads, not through the mapping, and
  // answers how many (fewer only where the file ends now), or the system's error text. Safe
  // from several threads at once.
  Result<size_t> readAt(size_t offset, char* into, size_t n) const;

 private:
  InputFile() = default;
  // readAt for a file read whole at open.
  Result<size_t> copyOut(size_t offset, char* into, size_t n) const;
  std::string_view data_;
  FileStamp stamp_;
  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::string copy_;
  struct GuardSlot* guard_ = nullptr;
  int fd_ = -1;              // POSIX: the file, open while mapped
  void* handle_ = nullptr;   // Windows: the file, open while mapped
};

}  // namespace tessaly
