#include "input_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace tessaly {
namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// A mapped file that another program truncates raises SIGBUS on the pages past its new end.
// The handler needs to know the live mappings, so they sit in this one process-wide table.
struct GuardSlot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> truncated{false};
};

namespace {

constexpr size_t kGuardSlots = 64;
GuardSlot guardSlots[kGuardSlots];
struct sigaction previousBusAction;

void onBusError(int signal, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  // si_code > 0: raised by the kernel for an access, not sent by a program.
  for (GuardSlot& slot : guardSlots) {
    if (info->si_code <= 0) break;
    const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    // Zero pages over the rest of the mapping; the faulting read then goes on.
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = address & ~(page - 1);
    void* replaced = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (replaced == MAP_FAILED) break;
    slot.truncated.store(true, std::memory_order_release);
    return;
  }
  // Not one of ours: behave as before the handler existed.
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    if (previousBusAction.sa_sigaction) return previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    return previousBusAction.sa_handler(signal);
  }
  // Default action: pending until the handler returns, then it ends the process.
  ::signal(SIGBUS, SIG_DFL);
  ::raise(signal);
}

GuardSlot* guardMapping(void* mapping, size_t size) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
  });
  const uintptr_t begin = reinterpret_cast<uintptr_t>(mapping);
  for (GuardSlot& slot : guardSlots) {
    uintptr_t free = 0;
    if (!slot.begin.compare_exchange_strong(free, begin, std::memory_order_acq_rel)) continue;
    slot.truncated.store(false, std::memory_order_relaxed);
    slot.end.store(begin + size, std::memory_order_release);
    return &slot;
  }
  return nullptr;
}

}  // namespace

InputFile::~InputFile() {
  if (guard_) {
    guard_->end.store(0, std::memory_order_release);
    guard_->begin.store(0, std::memory_order_release);
  }
  if (mapping_) ::munmap(mapping_, mappedSize_);
}

bool InputFile::truncatedWhileRead() const { return guard_ && guard_->truncated.load(std::memory_order_acquire); }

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
      input->guard_ = guardMapping(mapped, size);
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
  input->data_ = input->copy_;
  return R::ok(std::move(input));
}

void InputFile::release(size_t begin, size_t end) const {
  if (!mapping_) return;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  begin = (begin + page - 1) / page * page;
  end = end / page * page;
  if (end > mappedSize_) end = mappedSize_ / page * page;
  if (begin >= end) return;
  ::madvise(static_cast<char*>(mapping_) + begin, end - begin, MADV_DONTNEED);
}

}  // namespace tessaly
