#include "console.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform.h"

namespace tessaly::cli {
namespace {
// A signal handler reaches nothing but statics; the operation under way is the one it stops.
std::atomic<Progress*> watched{nullptr};

void onInterrupt(int) {
  if (Progress* p = watched.load()) {
    p->cancel.store(true);
    return;
  }
  // Nothing is being written: leave at once.
  static constexpr char kText[] = "tessaly-cli: interrupted\n";
  if (::write(STDERR_FILENO, kText, sizeof kText - 1) < 0) {
  }
  ::_exit(1);
}
}  // namespace

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void setUpConsole() { platform::setUpStandardStreams(); }

void installInterruptHandler() {
  static_assert(std::atomic<Progress*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second Ctrl-C takes the default way out
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

void watchInterrupt(Progress* operation) { watched.store(operation); }

}  // namespace tessaly::cli
