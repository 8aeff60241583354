/*
 * Tests the verdict on a runtime version, the exact wording of the two questions, and the folder
 * for the web view's user data. The first two work on plain values; the last reads the environment
 * and the running program's name.
 */
#include <gtest/gtest.h>

#include "runtime_check.h"
#include "win32_shell.h"
#include "platform.h"

namespace tessaly::shell {
namespace {

TEST(RuntimeCheck, JudgesTheRecordedVersionAgainstTheOldestThatWill) {
  struct Case {
    std::optional<std::string> installed;
    RuntimeState state;
  };
  const Case cases[] = {
      {std::nullopt, RuntimeState::Missing},     {"", RuntimeState::Missing},
      {"0.0.0.0", RuntimeState::Missing},        {"not a version", RuntimeState::Missing},
      {"94.0.992.30", RuntimeState::TooOld},     {"93.9.9999.99", RuntimeState::TooOld},
      {"94.0.992.31", RuntimeState::Ready},      {"94.0.1000.0", RuntimeState::Ready},
      {"120.0.2210.91", RuntimeState::Ready},    {"94.0.992.31.1", RuntimeState::Ready},
      // The loader names a channel after the number.
      {"121.0.2277.4 beta", RuntimeState::Ready}, {"93.0.961.2 canary", RuntimeState::TooOld},
      {" beta", RuntimeState::Missing},          {"120.0.2210.91beta", RuntimeState::Missing},
  };
  // value_or gives the absent version a name in the failure message.
  for (const Case& c : cases) EXPECT_EQ(webViewRuntimeState(c.installed), c.state) << c.installed.value_or("(none)");
}

TEST(RuntimeCheck, AsksToInstallOrToUpdate) {
  EXPECT_EQ(runtimeQuestion(RuntimeState::Missing),
            "The WebView2 runtime is required. Press Ok to download and install. Note: The installer will download "
            "silently so please wait.");
  EXPECT_EQ(runtimeQuestion(RuntimeState::TooOld),
            "The WebView2 runtime needs updating. Press Ok to download and install. Note: The installer will "
            "download silently so please wait.");
}

// Tied to the test program's file name: renaming the executable changes the folder and fails this
// test.
TEST(UserDataFolder, IsTheProgramsFileNameInsideRoamingAppData) {
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  const std::string folder = webViewUserDataFolder();
  EXPECT_EQ(folder, std::string(appData) + "\\shell_win32_tests.exe");
}

}  // namespace
}  // namespace tessaly::shell
