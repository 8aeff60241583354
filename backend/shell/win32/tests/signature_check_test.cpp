// A downloaded installer is run only when signed by the publisher named: an unsigned program
// (this test's own), a missing file or a text file are all refused.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "signature_check.h"

namespace tessaly::shell {
namespace {

std::wstring ownPath() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, n);
}

TEST(SignatureCheck, UnsignedOrMissingFilesAreRefused) {
  wchar_t folder[MAX_PATH + 1];
  ASSERT_NE(::GetTempPathW(MAX_PATH + 1, folder), 0u);
  const std::wstring page = std::wstring(folder) + L"tessaly-portal-page.exe";
  std::ofstream(page.c_str()) << "<html>Sign in to the hotel network</html>";
  const std::wstring cases[] = {ownPath(), page, std::wstring(folder) + L"tessaly-no-such-installer.exe"};
  for (const std::wstring& file : cases) {
    const MaybeError error = checkSignedBy(file, L"Microsoft Corporation");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("signature does not hold"), std::string::npos) << *error;
  }
  ::DeleteFileW(page.c_str());
}

}  // namespace
}  // namespace tessaly::shell
