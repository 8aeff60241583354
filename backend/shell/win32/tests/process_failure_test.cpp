// What the window does when the web view loses a process, case by case.
#include <gtest/gtest.h>

#include "process_failure.h"

namespace tessaly::shell {
namespace {

// onLostProcess takes the first rule that fits, so the rows pin the order of its rules as well as
// their answers. A GPU process at the session's end is ignored, not answered with ExitQuietly,
// because LostProcess::Other is sorted out before the session is looked at. The function works
// from its argument alone, so no window or web view is needed here.
TEST(LostProcess, DecidedBySessionKindAndReason) {
  using P = LostProcess;
  using R = LostReason;
  using S = SessionState;
  using O = OnLostProcess;
  // An aggregate filled by position: a field added in the middle or moved shifts the values of
  // every row.
  struct Case {
    // Printed when the row fails; all rows share one assertion, so this text is what names the
    // row.
    const char* what;
    // Its braces end in three bools: graceOver, boxShown, browserExitReported. Swapped ones still
    // compile. With true, false, true a browser lost in a running session is ignored, since the
    // exit event decides; with true, false, false the crash box comes up.
    LostProcessCase lost;
    OnLostProcess expected;
  };
  // Several rows differ from a neighbour in one field, to show that this field decides. A
  // terminated page in a running session waits with graceOver false and shows the crash box with
  // it true. A crashed page shows the box at once, but waits while the session is Asked, as that
  // rule comes before the one on the reason. A new rule in onLostProcess needs rows on both sides
  // of its condition.
  const Case cases[] = {
      // The browser's failure event always says "unexpected": the session decides.
      {"browser lost while running", {P::Browser, R::Unexpected, S::Running, false, false, false}, O::Wait},
      {"browser lost, grace over", {P::Browser, R::Unexpected, S::Running, true, false, false}, O::ShowCrashBox},
      {"browser lost, session asked", {P::Browser, R::Unexpected, S::Asked, false, false, false}, O::Wait},
      {"browser lost, asked, grace over", {P::Browser, R::Unexpected, S::Asked, true, false, false}, O::Wait},
      {"browser lost, session ending", {P::Browser, R::Unexpected, S::Ending, false, false, false}, O::ExitQuietly},
      {"browser lost, old runtime without reason", {P::Browser, R::Unknown, S::Running, false, false, false}, O::Wait},
      // With the browser-exited event, the failure event only announces it.
      {"browser failure announced", {P::Browser, R::Unexpected, S::Running, true, false, true}, O::Ignore},
      {"browser ended normally", {P::BrowserEndedNormally, R::Unknown, S::Running, false, false, true}, O::ExitQuietly},
      // Asked, then cancelled: the answer decides, not the way the browser ended.
      {"browser ended normally, asked", {P::BrowserEndedNormally, R::Unknown, S::Asked, false, false, true}, O::Wait},
      {"browser ended normally, asked, grace over", {P::BrowserEndedNormally, R::Unknown, S::Asked, true, false, true},
       O::Wait},
      {"browser ended normally, end cancelled", {P::BrowserEndedNormally, R::Unknown, S::Cancelled, true, false, true},
       O::ShowCrashBox},
      {"browser ended normally just after a cancel", {P::BrowserEndedNormally, R::Unknown, S::Cancelled, false, false,
       true}, O::ShowCrashBox},
      {"browser ended normally, asked, then ending", {P::BrowserEndedNormally, R::Unknown, S::Ending, false, false,
       true}, O::ExitQuietly},
      {"browser lost, end cancelled", {P::Browser, R::Unexpected, S::Cancelled, true, false, false}, O::ShowCrashBox},
      {"page terminated just after a cancel", {P::Page, R::Terminated, S::Cancelled, false, false, false}, O::Wait},
      {"page terminated, end cancelled, grace over", {P::Page, R::Terminated, S::Cancelled, true, false, false},
       O::ShowCrashBox},
      {"browser ended failed", {P::BrowserEndedFailed, R::Unknown, S::Running, false, false, true}, O::Wait},
      {"browser ended failed, grace over", {P::BrowserEndedFailed, R::Unknown, S::Running, true, false, true},
       O::ShowCrashBox},
      {"browser ended failed, ending", {P::BrowserEndedFailed, R::Unknown, S::Ending, false, false, true},
       O::ExitQuietly},
      // The page's process: a crash shows at once; ended from outside waits like the browser.
      {"page crashed", {P::Page, R::Crashed, S::Running, false, false, false}, O::ShowCrashBox},
      {"page out of memory", {P::Page, R::OutOfMemory, S::Running, false, false, false}, O::ShowCrashBox},
      {"page unresponsive", {P::Page, R::Unresponsive, S::Running, false, false, false}, O::ShowCrashBox},
      {"page failed to launch", {P::Page, R::LaunchFailed, S::Running, false, false, false}, O::ShowCrashBox},
      {"page lost, old runtime", {P::Page, R::Unknown, S::Running, false, false, false}, O::ShowCrashBox},
      {"page terminated", {P::Page, R::Terminated, S::Running, false, false, false}, O::Wait},
      {"page terminated, grace over", {P::Page, R::Terminated, S::Running, true, false, false}, O::ShowCrashBox},
      {"page crashed, session asked", {P::Page, R::Crashed, S::Asked, false, false, false}, O::Wait},
      {"page terminated, session ending", {P::Page, R::Terminated, S::Ending, false, false, false}, O::ExitQuietly},
      // One box at a time; other processes are restarted by WebView2 itself.
      {"second failure under the box", {P::Page, R::Crashed, S::Running, true, true, false}, O::Ignore},
      {"browser under the box", {P::BrowserEndedFailed, R::Unknown, S::Running, true, true, true}, O::Ignore},
      {"GPU process", {P::Other, R::Crashed, S::Running, true, false, false}, O::Ignore},
      {"GPU process at the session's end", {P::Other, R::Unexpected, S::Ending, false, false, false}, O::Ignore},
  };
  // EXPECT, not ASSERT: one wrong row does not hide the rows after it.
  for (const Case& c : cases) EXPECT_EQ(onLostProcess(c.lost), c.expected) << c.what;
}

}  // namespace
}  // namespace tessaly::shell
