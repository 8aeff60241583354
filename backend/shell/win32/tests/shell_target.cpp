// Opens the Windows shell with the program's window settings and, from the start-up thread as
// a bridge call would, asks the dialogs named on the command line ("file", "folder"),
// printing each answer as one line: "ok <path>" or "error <text>". tests/windows drives it.
#include <cstdio>
#include <string>

#include "shell.h"
#include "platform.h"

int main(int argc, char** argv) {
  using namespace tessaly;
  platform::setUpStandardStreams();
  shell::ShellOptions options;
  options.window = {"Tessaly", 1280, 820, 960, 720, {244, 247, 251, 1}, {}};
  options.onStartup = [argc, argv](DesktopDialogs* dialogs) {
    for (int i = 1; i < argc; ++i) {
      const std::string which = argv[i];
      Result<std::string> answer = which == "folder"
                                       ? dialogs->chooseFolder("选择导出目录")
                                       : dialogs->openFile("选择号码文件", {{"号码文件", "*.txt;*.csv"}, {"预留格式", "*.xlsx"}});
      std::string line = answer ? "ok " + *answer.value : "error " + answer.error;
      std::fputs((line + "\n").c_str(), stdout);
      std::fflush(stdout);
    }
  };
  auto desktop = shell::makeDesktopShell(argc, argv);
  if (MaybeError error = desktop->run(options)) {
    std::fputs(("failed " + *error + "\n").c_str(), stdout);
  }
  return 0;
}
