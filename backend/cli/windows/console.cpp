#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace tessaly::cli {
namespace {
// The console calls the handler on a thread of its own; it reaches the operation through this.
std::atomic<Progress*> watched{nullptr};
std::atomic<bool> interrupted{false};

// The console is the one cmd.exe or PowerShell goes on with after us: its output code page and
// the mode we changed are given back at every way out, else the shell's own output comes out
// garbled in UTF-8 afterwards.
struct ConsoleBefore {
  UINT outputCodePage = 0;  // 0: not changed
  HANDLE changedMode = nullptr;
  DWORD mode = 0;
};
ConsoleBefore before;
std::atomic<bool> restored{false};

void restoreConsole() {
  if (restored.exchange(true)) return;
  if (before.outputCodePage) ::SetConsoleOutputCP(before.outputCodePage);
  if (before.changedMode) ::SetConsoleMode(before.changedMode, before.mode);
}

BOOL WINAPI onControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    restoreConsole();  // the window closed, logoff, shutdown: the default ends the program
    return FALSE;
  }
  Progress* p = watched.load();
  // The second one, or nothing being written: the default, which ends the program at once and
  // runs no exit handlers.
  if (interrupted.exchange(true) || !p) {
    restoreConsole();
    return FALSE;
  }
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
  const UINT codePage = ::GetConsoleOutputCP();  // 0 without a console
  if (codePage && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) before.outputCodePage = codePage;
  // The bar redraws its line with VT sequences, which a console takes only when asked to.
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(error, &mode) && !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
      ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    before.changedMode = error;
    before.mode = mode;
  }
  std::atexit(restoreConsole);
}

void installInterruptHandler() { ::SetConsoleCtrlHandler(onControl, TRUE); }

void watchInterrupt(Progress* operation) { watched.store(operation); }

}  // namespace tessaly::cli
