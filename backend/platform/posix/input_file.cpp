#include "input_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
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
// The handler needs to know the live mappings, so they sit in this one process-wide table:
// chunks of slots, a new chunk linked in whenever every slot is taken, none ever freed, so the
// handler can walk them with plain atomic loads however many files are mapped at once.
struct GuardSlot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> truncated{false};
};

namespace {

struct GuardChunk {
  GuardSlot slots[64];
  std::atomic<GuardChunk*> next{nullptr};
};

GuardChunk firstGuardChunk;
struct sigaction previousBusAction;

// Zero pages over the rest of the slot's mapping from the faulting page on; false when the
// address is not in it.
bool coverFault(GuardSlot& slot, uintptr_t address) {
  const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
  const uintptr_t end = slot.end.load(std::memory_order_acquire);
  if (begin == 0 || address < begin || address >= end) return false;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t from = address & ~(page - 1);
  void* replaced = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (replaced == MAP_FAILED) return false;
  slot.truncated.store(true, std::memory_order_release);
  return true;
}

void onBusError(int signal, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  // si_code > 0: raised by the kernel for an access, not sent by a program.
  if (info->si_code > 0) {
    for (GuardChunk* chunk = &firstGuardChunk; chunk; chunk = chunk->next.load(std::memory_order_acquire)) {
      for (GuardSlot& slot : chunk->slots) {
        if (coverFault(slot, address)) return;  // the faulting read then goes on
      }
    }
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
  for (GuardChunk* chunk = &firstGuardChunk;;) {
    for (GuardSlot& slot : chunk->slots) {
      uintptr_t free = 0;
      if (!slot.begin.compare_exchange_strong(free, begin, std::memory_order_acq_rel)) continue;
      slot.truncated.store(false, std::memory_order_relaxed);
      slot.end.store(begin + size, std::memory_order_release);
      return &slot;
    }
    GuardChunk* next = chunk->next.load(std::memory_order_acquire);
    if (!next) {
      // Every slot taken: link in a new chunk, unless another thread just did.
      auto fresh = std::make_unique<GuardChunk>();
      if (chunk->next.compare_exchange_strong(next, fresh.get(), std::memory_order_acq_rel)) next = fresh.release();
    }
    chunk = next;
  }
}

}  // namespace

InputFile::~InputFile() {
  if (guard_) {
    guard_->end.store(0, std::memory_order_release);
    guard_->begin.store(0, std::memory_order_release);
  }
  if (mapping_) ::munmap(mapping_, mappedSize_);
  if (fd_ >= 0) ::close(fd_);
}

Result<size_t> InputFile::readAt(size_t offset, char* into, size_t n) const {
  if (fd_ < 0) return copyOut(offset, into, n);  // read whole at open
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, into + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Result<size_t>::fail(std::strerror(errno));
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return Result<size_t>::ok(got);
}

bool InputFile::truncatedWhileRead() const { return guard_ && guard_->truncated.load(std::memory_order_acquire); }

Result<std::unique_ptr<InputFile>> InputFile::open(const std::string& path) {
  using R = Result<std::unique_ptr<InputFile>>;
  // A NUL would cut the name short and open some other file than the one named.
  if (path.find('\0') != std::string::npos) return R::fail("open " + path + ": " + std::strerror(EINVAL));
  // Without blocking: opening a FIFO would otherwise wait for a writer that never comes.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return R::fail("open " + path + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return R::fail("read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return R::fail("read " + path + ": " + std::strerror(EISDIR));
  // A FIFO, a socket or a device may never end (/dev/zero) or never answer: only regular
  // files are read. EINVAL is read()'s word for "unsuitable for reading".
  if (!S_ISREG(info.st_mode)) return R::fail("read " + path + ": " + std::strerror(EINVAL));

  std::unique_ptr<InputFile> input(new InputFile());
  input->stamp_ = {static_cast<uint64_t>(info.st_size),
                   static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                   static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  if (info.st_size > 0) {
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapped != MAP_FAILED) {
      ::madvise(mapped, size, MADV_SEQUENTIAL);
      input->guard_ = guardMapping(mapped, size);
      input->mapping_ = mapped;
      input->mappedSize_ = size;
      input->data_ = std::string_view(static_cast<const char*>(mapped), size);
      input->fd_ = file.fd;
      file.fd = -1;
      return R::ok(std::move(input));
    }
  }
  // Not mappable (an empty file, a file that reports no size, a file system without mmap):
  // read it whole.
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

}  // namespace tessaly
