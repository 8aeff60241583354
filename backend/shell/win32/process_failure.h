#pragma once
// What the window does when the web view reports a lost process: the one decision, apart from
// the runtime's and the window's calls, so that every case can be tried.

namespace tessaly::shell {

enum class LostProcess {
  Browser,            // the browser process failed (the process-failed event; its reason is
                      // always "unexpected", so the reason tells nothing)
  BrowserEndedNormally,  // the environment's browser-exited event, exit kind "normal"
  BrowserEndedFailed,    // the same event, exit kind "failed"
  Page,               // the page's renderer process
  Other,              // GPU, utility and frame processes, which WebView2 starts again itself
};

// The process-failed reason, where the runtime gives one (1.0.1185 on).
enum class LostReason { Unknown, Unexpected, Unresponsive, Terminated, Crashed, LaunchFailed, OutOfMemory };

// The session as the window has heard of it: nothing; asked whether it may end
// (WM_QUERYENDSESSION, still open to cancelling); ending (WM_ENDSESSION with TRUE, or the
// system says it is shutting down); cancelled a moment ago (WM_ENDSESSION with FALSE after the
// question), when a browser that ended in order did so for an end that did not come.
enum class SessionState { Running, Asked, Ending, Cancelled };

enum class OnLostProcess {
  Ignore,       // nothing to do (WebView2 recovers, or the box is already up)
  ExitQuietly,  // close the window; the program ends normally
  ShowCrashBox, // the crash box, then exit status -1
  Wait,         // decide again when the session's fate is known or the grace time is over
};

struct LostProcessCase {
  LostProcess process;
  LostReason reason;
  SessionState session;
  bool graceOver;  // the wait after an outside end has passed without the session ending
  bool boxShown;   // a crash box is already up
  // With the environment's browser-exited event the browser's own failure is decided there,
  // with its exit kind, and the process-failed event for it only announces it.
  bool browserExitReported;
};

OnLostProcess onLostProcess(const LostProcessCase& lost);

}  // namespace tessaly::shell
