// Which existing files an export may overwrite on Windows. Wine makes no reparse points, so the
// decision is checked on its own, tag by tag.
#include <gtest/gtest.h>

#include <windows.h>

#include "windows/windows_text.h"

namespace tessaly::platform {
namespace {

TEST(OutputFileReparse, OnlyNameRedirectsAreRefused) {
  struct Case {
    const char* what;
    DWORD attributes;
    DWORD tag;
    bool refused;
  };
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
  const Case cases[] = {
      {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, false},
      // A tag without the reparse attribute means nothing.
      {"no reparse attribute", FILE_ATTRIBUTE_ARCHIVE, 0xA000000C, false},
      {"symbolic link", kReparse, 0xA000000C, true},
      {"junction / mount point", kReparse, 0xA0000003, true},
      {"WSL symbolic link", kReparse, 0xA000001D, true},
      {"global reparse (silo link)", kReparse, 0xA0000019, true},
      // OneDrive's Files On-Demand: every synced file, CLOUD and CLOUD_1 … CLOUD_F.
      {"cloud placeholder", kReparse, 0x9000001A, false},
      {"cloud placeholder, tag 1", kReparse, 0x9000101A, false},
      {"cloud placeholder, tag F", kReparse, 0x9000F01A, false},
      {"pinned cloud file", kReparse | 0x00080000 /* FILE_ATTRIBUTE_PINNED */, 0x9000601A, false},
      {"deduplicated", kReparse, 0x80000013, false},
      {"compressed (WOF)", kReparse, 0x80000017, false},
      {"single-instance store", kReparse, 0x80000007, false},
      {"hierarchical storage", kReparse, 0xC0000004, false},
      {"app execution alias", kReparse, 0x8000001B, false},
      {"Unix socket", kReparse, 0x80000023, false},
  };
  for (const Case& c : cases) EXPECT_EQ(refusesOutput(c.attributes, c.tag), c.refused) << c.what;
}

}  // namespace
}  // namespace tessaly::platform
