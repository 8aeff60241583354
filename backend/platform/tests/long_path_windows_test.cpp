// Paths mean on Windows what they mean on POSIX: the file calls get the "\\?\" form, which
// keeps trailing blanks and dots in names and lifts the MAX_PATH limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "input_file.h"
#include "platform.h"
#include "windows/windows_text.h"

namespace tessaly::platform {
namespace {

TEST(ExtendedPath, NamesWhatThePathNames) {
  struct Case {
    const wchar_t* path;
    const wchar_t* current;
    const wchar_t* expected;
  };
  const Case cases[] = {
      // Drive paths; forward slashes; "." and ".." resolved, never above the root.
      {L"C:\\data\\in.csv", L"D:\\work", L"\\\\?\\C:\\data\\in.csv"},
      {L"C:/data/out/", L"D:\\work", L"\\\\?\\C:\\data\\out"},
      {L"C:\\", L"D:\\work", L"\\\\?\\C:\\"},
      {L"C:\\a\\.\\b\\..\\c", L"D:\\work", L"\\\\?\\C:\\a\\c"},
      {L"C:\\..\\..\\a", L"D:\\work", L"\\\\?\\C:\\a"},
      // Trailing blanks and dots stay part of the name.
      {L"C:\\ sp \\name .", L"D:\\work", L"\\\\?\\C:\\ sp \\name ."},
      // Shares.
      {L"\\\\server\\share\\dir\\f.txt", L"D:\\work", L"\\\\?\\UNC\\server\\share\\dir\\f.txt"},
      {L"//server/share/../x", L"D:\\work", L"\\\\?\\UNC\\server\\share\\x"},
      // Relative to the current folder, which may itself be a share or prefixed.
      {L"in.csv", L"D:\\work", L"\\\\?\\D:\\work\\in.csv"},
      {L"..\\in.csv", L"D:\\work\\sub", L"\\\\?\\D:\\work\\in.csv"},
      {L".\\a/b", L"\\\\server\\share\\home", L"\\\\?\\UNC\\server\\share\\home\\a\\b"},
      {L"\\top\\f", L"D:\\work", L"\\\\?\\D:\\top\\f"},
      {L"f", L"\\\\?\\D:\\work", L"\\\\?\\D:\\work\\f"},
      {L"f", L"\\\\?\\UNC\\server\\share\\w", L"\\\\?\\UNC\\server\\share\\w\\f"},
      // Left alone: already literal, devices, the drive-relative form, nothing at all.
      {L"\\\\?\\C:\\a\\..\\b ", L"D:\\work", L"\\\\?\\C:\\a\\..\\b "},
      {L"\\\\.\\NUL", L"D:\\work", L"\\\\.\\NUL"},
      {L"C:name", L"D:\\work", L"C:name"},
      {L"", L"D:\\work", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(extendedPath(c.path, c.current), c.expected) << narrow(c.path);
}

// Removes a folder and all in it, through the same literal names (std::filesystem would take
// the plain ones and leave such names behind).
void removeTree(const std::string& path) {
  WIN32_FIND_DATAW entry;
  HANDLE found = ::FindFirstFileW(systemPath(path + "\\*").c_str(), &entry);
  if (found != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = narrow(entry.cFileName);
      if (name == "." || name == "..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(path + "\\" + name);
      else ::DeleteFileW(systemPath(path + "\\" + name).c_str());
    } while (::FindNextFileW(found, &entry));
    ::FindClose(found);
  }
  ::RemoveDirectoryW(systemPath(path).c_str());
}

// Names Windows would rewrite or refuse through its plain path rules: an export folder " sp ",
// a file whose name ends in a blank, and a folder deeper than MAX_PATH.
TEST(ExtendedPath, FilesWithSuchNamesAreWrittenAndReadBack) {
  const std::u8string temp = std::filesystem::temp_directory_path().u8string();
  const std::string folder = std::string(temp.begin(), temp.end()) + "\\tessaly-long-path-" +
                             std::to_string(::GetCurrentProcessId());
  removeTree(folder);
  ASSERT_EQ(makeDirectory(folder), 0);
  ASSERT_EQ(makeDirectory(folder + "\\ sp "), 0);
  std::string deep = folder + "\\ sp ";
  while (deep.size() < 300) {
    deep += "\\" + std::string(40, 'd');
    ASSERT_EQ(makeDirectory(deep), 0) << deep.size();
  }
  for (const std::string& file : {folder + "\\ sp \\名单 ", folder + "\\ sp \\name.", deep + "\\out.txt"}) {
    {
      OutputFile out;
      ASSERT_EQ(out.open(file), 0) << file;
      ASSERT_EQ(out.write("2023021234\n", 11), 0) << file;
    }
    EXPECT_EQ(pathKind(file), PathKind::Other) << file;
    auto in = InputFile::open(file);
    ASSERT_TRUE(in) << in.error;
    EXPECT_EQ((*in.value)->data(), "2023021234\n") << file;
  }
  EXPECT_EQ(pathKind(folder + "\\ sp "), PathKind::Directory);
  // The name with its blank is not the name without it.
  EXPECT_EQ(pathKind(folder + "\\ sp \\名单"), PathKind::Missing);
  EXPECT_EQ(pathKind(folder + "\\ sp \\name"), PathKind::Missing);
  removeTree(folder);
  EXPECT_EQ(pathKind(folder), PathKind::Missing);
}

}  // namespace
}  // namespace tessaly::platform
