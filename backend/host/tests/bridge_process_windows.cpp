/*
 * Runs the bridge as a child process on Windows, joined to the test by two anonymous pipes. The
 * constructor stores the process and the parent's pipe ends, and the child's ends are closed here
 * as soon as it has been started, so that each side notices when the other goes away. These pipes
 * offer no read with a time limit, so readChunk asks for waiting bytes and sleeps in between. wait
 * stores the exit code in status_, and the destructor ends a bridge that was never waited for.
 */
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "bridge_process.h"
#include "platform.h"
#include "windows/windows_text.h"

namespace tessaly::testing {

namespace {
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + " failed: system error " + std::to_string(::GetLastError()));
}
// Handles are kept as intptr_t so that the shared header needs no Windows types.
HANDLE handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

BridgeProcess::BridgeProcess(const std::filesystem::path& workingDirectory) {
  // TRUE makes both ends of a pipe inheritable. It is taken back below for the parent's ends: a
  // child holding a copy of inWrite would never see its input end.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!::CreatePipe(&inRead, &inWrite, &inherit, 0)) fail("CreatePipe");
  if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) fail("CreatePipe");
  // Only the child's ends are inherited.
  ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  // The bridge's error output goes wherever the test program's own goes.
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // The build names it by its path on the build machine; under Wine that path means nothing, so
  // it is found beside the test program, where the build puts every program.
  std::string self = platform::executablePath();
  // Keeps everything up to and including the last separator. Without any separator find_last_of
  // gives npos, and npos + 1 is 0, which leaves the bare file name.
  std::wstring program = platform::wide(self.substr(0, self.find_last_of("\\/") + 1) + "tessaly-bridge.exe");
  // The quotes hold a path with spaces together as one argument. It is a variable because
  // CreateProcessW may write into the command line it is given.
  std::wstring commandLine = L"\"" + program + L"\"";
  PROCESS_INFORMATION info{};
  const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        workingDirectory.wstring().c_str(), &startup, &info);
  ::CloseHandle(inRead);
  ::CloseHandle(outWrite);
  // Checked only after the child's ends are closed. From there on the child has the only copies,
  // so its exit shows up as a broken pipe.
  if (!started) fail("CreateProcess");
  ::CloseHandle(info.hThread);
  process_ = reinterpret_cast<intptr_t>(info.hProcess);
  input_ = reinterpret_cast<intptr_t>(inWrite);
  output_ = reinterpret_cast<intptr_t>(outRead);
}

BridgeProcess::~BridgeProcess() {
  closeInput();
  if (!status_ && process_ != -1) {
    ::TerminateProcess(handle(process_), 137);
    ::WaitForSingleObject(handle(process_), INFINITE);
  }
  // The process handle stays open after the process has ended, so it is closed whether or not wait
  // was called.
  if (process_ != -1) ::CloseHandle(handle(process_));
  if (output_ != -1) ::CloseHandle(handle(output_));
}

void BridgeProcess::send(const std::string& line) {
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    DWORD n = 0;
    if (!::WriteFile(handle(input_), data.data() + done, static_cast<DWORD>(data.size() - done), &n, nullptr)) {
      fail("write to tessaly-bridge");
    }
    // Counts what was really written; the loop goes on with the rest.
    done += n;
  }
}

void BridgeProcess::closeInput() {
  if (input_ != -1) ::CloseHandle(handle(input_));
  input_ = -1;
}

bool BridgeProcess::readChunk(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    DWORD available = 0;
    // Only asks how much is waiting. ReadFile on an empty pipe would block and ignore the
    // deadline.
    if (!::PeekNamedPipe(handle(output_), nullptr, 0, nullptr, &available, nullptr)) {
      // The bridge has closed its end and nothing is left to read: the normal end of output.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return false;
      fail("PeekNamedPipe");
    }
    if (available == 0) {
      // The deadline counts only while the pipe is empty, so bytes already waiting are delivered
      // even when it has passed.
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("tessaly-bridge gave no answer in time");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    char chunk[4096];
    DWORD n = 0;
    if (!::ReadFile(handle(output_), chunk, sizeof chunk, &n, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) return false;
      fail("read from tessaly-bridge");
    }
    buffer_.append(chunk, n);
    return n > 0;
  }
}

int BridgeProcess::wait(std::chrono::seconds timeout) {
  // The status is kept, so a second wait returns the same value at once.
  if (status_) return *status_;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
  if (::WaitForSingleObject(handle(process_), static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
    throw std::runtime_error("tessaly-bridge did not end in time");
  }
  DWORD code = 0;
  ::GetExitCodeProcess(handle(process_), &code);
  status_ = static_cast<int>(code);
  return *status_;
}

}  // namespace tessaly::testing
