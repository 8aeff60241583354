/*
 * Pins the path helpers used for exports: text-level cleaning and joining, then folder creation on
 * disk. The folder tests work below a temporary folder and compare the whole error text, including
 * which path it names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export_fixture.h"
#include "export_paths.h"

namespace tessaly {
namespace {

using testing::permissionBits;
using testing::ScopedUmask;
using testing::TempDir;
using testing::writeFile;

TEST(ExportPaths, CleanAndJoin) {
  const struct {
    const char* in;
    const char* out;
  } cleaned[] = {
      {"/a//b/./c/", "/a/b/c"}, {"/a/b/../c", "/a/c"}, {"/../a", "/a"},  {"/", "/"},
      {"a/../../b", "../b"},    {"./a/", "a"},          {"", "."},        {"a/..", "."},
      {"//x//", "/x"},          {"../../x/..", "../.."}, {"a/b/../../..", ".."},
  };
  // Cleaning works on the text alone. In "a/../../b" the first ".." cancels "a" and the second
  // stays, giving "../b", while ".." at the root is dropped.
  for (const auto& c : cleaned) EXPECT_EQ(cleanPath(c.in), c.out) << "input: " << c.in;

  EXPECT_EQ(joinPath("/out/", "x.csv"), "/out/x.csv");
  EXPECT_EQ(joinPath("/out//sub/./..", "x.csv"), "/out/x.csv");
  EXPECT_EQ(joinPath("out", "x.csv"), "out/x.csv");
  EXPECT_EQ(joinPath("/", "x.csv"), "/x.csv");
}

TEST(ExportPaths, MakesMissingFoldersWith0755) {
  TempDir dir;
  // The umask is fixed because the permission bits checked below depend on it.
  ScopedUmask mask(022);
  const std::string deep = dir / "a/b/c/";
  EXPECT_EQ(makeDirectories(deep), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_EQ(permissionBits(dir / "a"), 0755u);
  EXPECT_EQ(permissionBits(dir / "a/b/c"), 0755u);
  EXPECT_EQ(makeDirectories(deep), std::nullopt) << "an existing folder is fine";
  EXPECT_EQ(makeDirectories(dir / "a/./b/../d"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/d"));
}

TEST(ExportPaths, ReportsWhatIsInTheWay) {
  TempDir dir;
  writeFile(dir / "file", "x");
  EXPECT_EQ(makeDirectories(dir / "file"), "mkdir " + dir / "file" + ": Not a directory");
  // The error names the file that blocks the way, not the deeper folder that was asked for.
  EXPECT_EQ(makeDirectories(dir / "file/x/y"), "mkdir " + dir / "file" + ": Not a directory");
  // A NUL is refused, not cut off: the folder made would be another one.
  const std::string withNul = dir / std::string("new\0er", 6);
  EXPECT_EQ(makeDirectories(withNul), "mkdir " + withNul + ": Invalid argument");
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

}  // namespace
}  // namespace tessaly
