// The desktop program: opens the window with the UI while it reads the reference table, and
// binds App to it. Its only output of its own is the line saying why it could not start.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app.h"
#include "app_start.h"
#include "records.h"
#include "shell.h"
#include "shell_core.h"
#include "window_settings.h"

int main(int argc, char** argv) {
  using namespace tessaly;

  // Torn down in reverse: the backend's dispatcher waits for calls that may still use the shell's dialogs.
  std::unique_ptr<shell::DesktopShell> desktop = shell::makeDesktopShell(argc, argv);
  AppStart backend([] { return NewApp(); });

  shell::ShellOptions options;
  options.window = tessaly::mainWindowSettings();
  options.onStartup = [&backend](DesktopDialogs* dialogs) { backend.startup(dialogs); };
  options.onCall = [&backend](std::string method, std::optional<std::string> argumentJson,
                              std::function<void(shell::BridgeAnswer)> answer) {
    std::optional<nlohmann::json> argument;
    if (argumentJson) {
      argument.emplace();
      if (parseJson(*argumentJson, *argument) != JsonParse::Ok)
        return answer({false, "bridge: the argument is not JSON"});
    }
    backend.call(std::move(method), std::move(argument), [answer = std::move(answer)](CallOutcome outcome) {
      if (!outcome.ok) return answer({false, std::move(outcome.error)});
      // Written once, straight from the record, which goes before the text is handed on: a
      // preview's cell can be hundreds of megabytes.
      std::string text;
      {
        JsonWriter out(appendTo(text));
        writeJson(outcome.result, out);
      }
      outcome.result = nullptr;
      answer({true, std::move(text)});
    });
  };

  if (MaybeError error = desktop->run(options)) {
    std::fputs(shell::startupFailureLine(*error).c_str(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
