/*
 * Checks path cleaning, joining, folder making and error texts against exact strings. One of two
 * path tables is picked at run time by the platform's separator, though both are compiled. The
 * folder tests work on a temporary folder, where nullopt from makeDirectories means success and
 * any other answer must match in operation, path and reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "export_fixture.h"
#include "export_paths.h"
#include "platform.h"

namespace tessaly {
namespace {

using testing::permissionBits;
using testing::ScopedUmask;
using testing::TempDir;
using testing::writeFile;

struct PathCase {
  const char* in;
  const char* out;
};

TEST(ExportPaths, CleanAndJoin) {
  const bool windows = platform::preferredSeparator() == '\\';
  // A ".." takes away the name before it. At the root it is dropped, so "/../a" gives "/a"; with
  // no name left in a relative path it stays, so "a/../../b" gives "../b". A path that cancels out
  // becomes ".".
  const PathCase posix[] = {
      {"/a//b/./c/", "/a/b/c"}, {"/a/b/../c", "/a/c"}, {"/../a", "/a"},  {"/", "/"},
      {"a/../../b", "../b"},    {"./a/", "a"},          {"", "."},        {"a/..", "."},
      {"//x//", "/x"},          {"../../x/..", "../.."}, {"a/b/../../..", ".."},
  };
  // Either separator is read; the root keeps its form: a drive, a share, or a lone separator.
  const PathCase win[] = {
      {"C:\\a\\\\b\\.\\c\\", "C:\\a\\b\\c"}, {"C:/a/b/../c", "C:\\a\\c"}, {"C:\\..\\a", "C:\\a"},
      {"C:\\", "C:\\"},  {"C:/", "C:\\"},  {"a\\..\\..\\b", "..\\b"},  {"", "."},  {"\\a\\..", "\\"},
      {"\\\\server\\share\\x\\..\\..", "\\\\server\\share\\"}, {"a/b\\c", "a\\b\\c"},
  };
  for (const auto& c : windows ? std::span<const PathCase>(win) : std::span<const PathCase>(posix)) {
    EXPECT_EQ(cleanPath(c.in), c.out) << "input: " << c.in;
  }

  // The folder is cleaned before the name is added: "/out//sub/./.." comes down to "/out". The
  // root already ends in a separator and must not get a second one.
  const struct {
    const char* dir;
    const char* out;
  } joined[] = {{"/out/", "/out/x.csv"}, {"/out//sub/./..", "/out/x.csv"}, {"out", "out/x.csv"}, {"/", "/x.csv"}};
  for (const auto& c : joined) {
    std::string expected = c.out;
    if (windows) std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(joinPath(c.dir, "x.csv"), expected) << "folder: " << c.dir;
  }
  if (windows) {
    EXPECT_EQ(joinPath("C:\\", "x.csv"), "C:\\x.csv") << "one separator after a drive";
  }
}

TEST(ExportPaths, MakesMissingFoldersWith0755) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders carry no permission bits";
#endif
  TempDir dir;
  // A fixed umask keeps the result independent of the caller's environment: 022 leaves 0755 as it
  // is and would cut 0777 down to it.
  ScopedUmask mask(022);
  const std::string deep = dir / "a/b/c/";
  EXPECT_EQ(makeDirectories(deep), std::nullopt);
  EXPECT_TRUE(testing::isFolder(deep));
  EXPECT_EQ(permissionBits(dir / "a"), 0755u);
  EXPECT_EQ(permissionBits(dir / "a/b/c"), 0755u);
  EXPECT_EQ(makeDirectories(deep), std::nullopt) << "an existing folder is fine";
  EXPECT_EQ(makeDirectories(dir / "a/./b/../d"), std::nullopt);
  EXPECT_TRUE(testing::isFolder(dir / "a/d"));
}

TEST(ExportPaths, ReportsWhatIsInTheWay) {
  TempDir dir;
  writeFile(dir / "file", "x");
  EXPECT_EQ(makeDirectories(dir / "file"), "mkdir " + dir / "file" + ": Not a directory");
  // The error names the file in the way, not the deeper folder that was asked for.
  EXPECT_EQ(makeDirectories(dir / "file/x/y"), "mkdir " + dir / "file" + ": Not a directory");
  // A NUL is refused, not cut off: the folder made would be another one.
  const std::string withNul = dir / std::string("new\0er", 6);
  // The length 6 above keeps the NUL and "er" in the string; without it the literal would end at
  // "new".
  EXPECT_EQ(makeDirectories(withNul), "mkdir " + withNul + ": Invalid argument");
  EXPECT_FALSE(testing::pathExists(dir / "new"));
}

// Error texts read alike on every system: the C runtime on Windows words some differently or
// not at all.
TEST(ExportPaths, SystemErrorsInLinuxWords) {
  const std::pair<int, const char*> cases[] = {
      {ELOOP, "Too many levels of symbolic links"}, {EISDIR, "Is a directory"},
      {ENOTDIR, "Not a directory"},                 {EINVAL, "Invalid argument"},
      {ENOSPC, "No space left on device"},          {ENOENT, "No such file or directory"},
      {EACCES, "Permission denied"},
  };
  for (const auto& [errnum, words] : cases) {
    EXPECT_EQ(systemError("open", "out.csv", errnum), std::string("open out.csv: ") + words) << errnum;
  }
}

}  // namespace
}  // namespace tessaly
