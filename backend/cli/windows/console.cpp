#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "platform.h"

namespace tessaly::cli {
namespace {
// The console calls the handler on a thread of its own; it reaches the operation through this.
std::atomic<Progress*> watched{nullptr};
std::atomic<bool> interrupted{false};

BOOL WINAPI onControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (interrupted.exchange(true)) return FALSE;  // the second one: the default, which ends the program
  Progress* p = watched.load();
  if (!p) return FALSE;  // nothing is being written: the default way out
  p->cancel.store(true);
  return TRUE;
}
}  // namespace

std::vector<std::string> arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(platform::utf8FromUtf16(reinterpret_cast<const char16_t*>(wide[i])));
  ::LocalFree(wide);
  return out;
}

// _isatty also says yes for NUL; only a console has a console mode.
bool stderrIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void setUpConsole() {
  platform::setUpStandardStreams();
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  // The bar redraws its line with VT sequences, which a console takes only when asked to.
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(error, &mode)) ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void installInterruptHandler() { ::SetConsoleCtrlHandler(onControl, TRUE); }

void watchInterrupt(Progress* operation) { watched.store(operation); }

}  // namespace tessaly::cli
