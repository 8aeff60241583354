/*
 * Runs the bridge as a child process joined to the test by two pipes, made with fork and exec. The
 * constructor fills process_, input_ and output_, and the other methods use them as plain
 * descriptors, with -1 marking a closed input. Calls cut short by a signal are repeated. wait
 * keeps the exit status in status_, which also tells the destructor that the child is already
 * reaped. The input has to be closed before wait, since the bridge reads until its input ends.
 */
#include "bridge_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace tessaly::testing {

namespace {
// Reads errno, so it must come straight after the call that failed.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }
}  // namespace

BridgeProcess::BridgeProcess(const std::filesystem::path& workingDirectory) {
  ::signal(SIGPIPE, SIG_IGN);  // a bridge that died shows up as a write error, not as our death
  int in[2], out[2];
  // Without O_CLOEXEC the child would keep its own copy of in[1] and never see the end of its
  // input. The copies dup2 makes at 0 and 1 do not carry the flag and survive exec.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
  // Built before the fork, because making a string may allocate, which the child must not do.
  std::string dir = workingDirectory.string();
  const char* program = TESSALY_BRIDGE_PATH;
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  process_ = pid;
  ::close(in[0]);
  ::close(out[1]);
  // Only these two ends stay open here; if this process still held out[1], reading output_ would
  // never reach an end.
  input_ = in[1];
  output_ = out[0];
}

BridgeProcess::~BridgeProcess() {
  closeInput();
  // Once the child is reaped its id may be given to another process, so it must not be signalled
  // again.
  if (!status_ && process_ > 0) {
    ::kill(static_cast<pid_t>(process_), SIGKILL);
    int ignored;
    ::waitpid(static_cast<pid_t>(process_), &ignored, 0);
  }
  if (output_ >= 0) ::close(static_cast<int>(output_));
}

void BridgeProcess::send(const std::string& line) {
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(static_cast<int>(input_), data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write to tessaly-bridge");
    // write may take only part of the data; the next round sends the rest.
    done += static_cast<size_t>(n);
  }
}

void BridgeProcess::closeInput() {
  if (input_ >= 0) ::close(static_cast<int>(input_));
  input_ = -1;
}

bool BridgeProcess::readChunk(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("tessaly-bridge gave no answer in time");
    pollfd p{static_cast<int>(output_), POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) fail("poll");
    // Nothing came; the next round works out the time left and throws if there is none.
    if (ready == 0) continue;
    char chunk[4096];
    ssize_t n = ::read(static_cast<int>(output_), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read from tessaly-bridge");
    buffer_.append(chunk, static_cast<size_t>(n));
    // read returns 0 once the bridge has closed its output and everything in the pipe was taken.
    return n > 0;
  }
}

int BridgeProcess::wait(std::chrono::seconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int raw = 0;
    // WNOHANG returns at once while the child runs, so the deadline can be checked between tries.
    pid_t got = ::waitpid(static_cast<pid_t>(process_), &raw, WNOHANG);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("waitpid");
    if (got == process_) {
      // A child ended by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    } else if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("tessaly-bridge did not end in time");
    } else {
      ::usleep(10000);
    }
  }
  return *status_;
}

}  // namespace tessaly::testing
