// Failures shown in the runtime boxes and start-up line: the system's words and the code,
// on one line, never a bare number when words exist.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/windows_text.h"

namespace tessaly::platform {
namespace {

TEST(SystemMessage, WordsThenTheCodeOnOneLine) {
  for (HRESULT code : {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), E_ACCESSDENIED, E_OUTOFMEMORY}) {
    const std::string text = systemMessage(code);
    char tail[24];
    std::snprintf(tail, sizeof tail, " (0x%08lX)", static_cast<unsigned long>(code));
    ASSERT_GT(text.size(), std::string(tail).size()) << text;
    EXPECT_TRUE(text.ends_with(tail)) << text;
    const char last = text[text.size() - std::string(tail).size() - 1];
    EXPECT_TRUE(last != '.' && last != '\n' && last != '\r' && last != ' ') << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

TEST(SystemMessage, AnUnknownCodeIsNamed) {
  EXPECT_EQ(systemMessage(static_cast<HRESULT>(0xA0001234)), "error 0xA0001234");
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(lastErrorMessage(), systemMessage(E_ACCESSDENIED));
}

}  // namespace
}  // namespace tessaly::platform
