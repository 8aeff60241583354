/*
 * Gives read-only access to a file's bytes as one string_view. Opening first tries to map a
 * regular, non-empty file; anything else, or a failed mapping, is read into an owned string, and
 * callers see the same view either way. Consumed pages of a mapping can be released along the way,
 * and the destructor unmaps it.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaly {
namespace {

// Closes the descriptor on every way out of open(); a mapping stays valid after its descriptor is
// closed.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

InputFile::~InputFile() {
  if (mapping_) ::munmap(mapping_, mappedSize_);
}

Result<std::unique_ptr<InputFile>> InputFile::open(const std::string& path) {
  using R = Result<std::unique_ptr<InputFile>>;
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return R::fail("open " + path + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return R::fail("read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return R::fail("read " + path + ": " + std::strerror(EISDIR));

  std::unique_ptr<InputFile> input(new InputFile());
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapped != MAP_FAILED) {
      ::madvise(mapped, size, MADV_SEQUENTIAL);
      input->mapping_ = mapped;
      input->mappedSize_ = size;
      input->data_ = std::string_view(static_cast<const char*>(mapped), size);
      return R::ok(std::move(input));
    }
  }
  // Not mappable (a pipe, an empty file, a file system without mmap): read it whole.
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return R::fail("read " + path + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    input->copy_.append(buffer, static_cast<size_t>(n));
  }
  // Set only after the last append, since a growing string may move its bytes and leave an earlier
  // view dangling.
  input->data_ = input->copy_;
  return R::ok(std::move(input));
}

void InputFile::release(size_t begin, size_t end) const {
  if (!mapping_) return;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // The start rounds up and the end down, so bytes outside the range keep their pages: with
  // 4096-byte pages, [100, 9000) releases only [4096, 8192).
  begin = (begin + page - 1) / page * page;
  end = end / page * page;
  if (end > mappedSize_) end = mappedSize_ / page * page;
  if (begin >= end) return;
  ::madvise(static_cast<char*>(mapping_) + begin, end - begin, MADV_DONTNEED);
}

}  // namespace tessaly
