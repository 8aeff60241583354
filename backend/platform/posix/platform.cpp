#include "platform.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <cstdint>
#include <cstdlib>

namespace tessaly::platform {

std::string executablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path silently, so a completely filled buffer counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

bool isSeparator(char c) { return c == '/'; }
char preferredSeparator() { return '/'; }
size_t rootLength(std::string_view path) { return !path.empty() && path.front() == '/' ? 1 : 0; }

PathKind pathKind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::Other;
}

Result<bool> entryExists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return Result<bool>::ok(true);
  if (errno == ENOENT || errno == ENOTDIR) return Result<bool>::ok(false);
  return Result<bool>::fail(path + ": " + std::strerror(errno));
}

int makeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno; }

int removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int replaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string userDataFolder() {
  // The XDG rule: a relative XDG_DATA_HOME is to be ignored.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/tessaly";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/tessaly";
  return {};
}

int OutputFile::finish() {
  if (handle_ < 0) return EBADF;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  return synced ? synced : closed;
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // a close error is not reported
}

std::string errorText(int errnum) { return std::strerror(errnum); }

int OutputFile::open(const std::string& path) {
  handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  return handle_ < 0 ? errno : 0;
}

int OutputFile::write(const char* data, size_t size) {
  while (size > 0) {
    // One call may take only part of the data, so the loop moves on by what was taken.
    const ssize_t done = ::write(static_cast<int>(handle_), data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return 0;
}

std::tm localTime(std::time_t moment) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  return local;
}

void setUpStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

unsigned usableCores() {
#ifdef __linux__
  // A set for more processors than the kernel knows is fine; too small a one fails, so grow.
  for (size_t count = 1024; count <= (size_t{1} << 16); count *= 4) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (!set) break;
    const size_t bytes = CPU_ALLOC_SIZE(count);
    if (::sched_getaffinity(0, bytes, set) == 0) {
      const int n = CPU_COUNT_S(bytes, set);
      CPU_FREE(set);
      return n > 0 ? static_cast<unsigned>(n) : 1;
    }
    CPU_FREE(set);
    if (errno != EINVAL) break;
  }
#endif
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

size_t pageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

void* reserveMemory(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // No huge pages unless asked for (adviseHugePages): a fresh one is found and cleared whole
  // on first touch, which costs more than the small pages of most arrays here, and each
  // array's last one holds up to 2 MiB that it never uses, once for every part of a run.
  return p;
}

// The whole reservation is usable at once; pages cost only when written.
size_t commitMemory(void*, size_t, size_t, size_t reserved) { return reserved; }

void releaseMemory(void* base, size_t bytes) { ::munmap(base, bytes); }

void discardMemory(void* base, size_t bytes) {
  const size_t page = pageSize();
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192, so the rest of the
  // last page is given up too.
  bytes = (bytes + page - 1) / page * page;
  if (bytes == 0) return;
#ifdef MADV_FREE
  // Freed lazily: until the system takes a page, reads may still show the old bytes, so zeros
  // cannot be counted on.
  if (::madvise(base, bytes, MADV_FREE) == 0) return;
#endif
  // Before Linux 4.5 the pages are given back now; the next touch gets zeroed ones again.
  ::madvise(base, bytes, MADV_DONTNEED);
}

bool returnPages(void* base, size_t bytes) {
  ::madvise(base, bytes, MADV_DONTNEED);
  return true;
}

void adviseHugePages(const void* data, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  // Only huge pages lying wholly inside the range are advised: for 6 MiB starting at 3 MiB, begin
  // rounds up to 4 MiB and end rounds down from 9 to 8 MiB.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace tessaly::platform
