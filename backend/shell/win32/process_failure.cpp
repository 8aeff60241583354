#include "process_failure.h"

namespace tessaly::shell {

OnLostProcess onLostProcess(const LostProcessCase& lost) {
  if (lost.boxShown || lost.process == LostProcess::Other) return OnLostProcess::Ignore;
  if (lost.process == LostProcess::Browser && lost.browserExitReported) return OnLostProcess::Ignore;
  // At sign-out, restart and shutdown Windows ends the browser processes too: that is no crash.
  if (lost.session == SessionState::Ending) return OnLostProcess::ExitQuietly;
  // Asked whether the session may end: it may still be cancelled, so wait for its answer,
  // however the browser ended.
  if (lost.session == SessionState::Asked) return OnLostProcess::Wait;
  // The browser shut itself down in order: the session or the Restart Manager asked it to;
  // unless the session's end was just cancelled, which leaves the window without its page.
  if (lost.process == LostProcess::BrowserEndedNormally)
    return lost.session == SessionState::Cancelled ? OnLostProcess::ShowCrashBox : OnLostProcess::ExitQuietly;
  // Ended from outside (the browser's reason never says which): perhaps the session's end,
  // announced to this window only after the browser heard of it.
  const bool fromOutside = lost.process != LostProcess::Page || lost.reason == LostReason::Terminated;
  if (fromOutside && !lost.graceOver) return OnLostProcess::Wait;
  return OnLostProcess::ShowCrashBox;
}

}  // namespace tessaly::shell
