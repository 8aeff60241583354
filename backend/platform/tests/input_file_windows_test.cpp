/*
 * Checks how InputFile behaves on Windows, using file names outside ASCII. One test tries to
 * shorten a mapped file through a second handle and then reads it by offset; the other compares
 * whole error texts for a missing file and a folder.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "input_file.h"
#include "platform.h"
#include "windows/windows_text.h"
#include "temp_files.h"

namespace tessaly {
namespace {

// Windows refuses to cut short a mapped file, so what was mapped stays readable and whole.
TEST(InputFileWindowsTest, AMappedFileCannotBeCutShort) {
  testing::TempDir dir;
  std::string lines;
  while (lines.size() < (1u << 20)) lines += "2023021234\n";
  const std::string path = dir.write("号码 清单.txt", lines);

  auto opened = InputFile::open(path);
  ASSERT_TRUE(opened) << opened.error;
  const InputFile& file = **opened.value;
  ASSERT_EQ(file.data(), lines);

  // This open succeeds only because InputFile::open shares write access; the refusal under test
  // comes later, from SetEndOfFile.
  HANDLE other = ::CreateFileW(platform::wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at{};
  at.QuadPart = 4096;
  ::SetFilePointerEx(other, at, nullptr, FILE_BEGIN);
  EXPECT_FALSE(::SetEndOfFile(other));
  ::CloseHandle(other);

  // The buffer is 10 bytes longer than the file and the read starts at 3, so the count returned
  // must be 13 less than asked.
  std::string read(lines.size() + 10, '\0');
  auto got = file.readAt(3, read.data(), read.size());
  ASSERT_TRUE(got) << got.error;
  EXPECT_EQ(read.substr(0, *got.value), lines.substr(3)) << "reads stop where the file ends";
  EXPECT_FALSE(file.truncatedWhileRead());
}

TEST(InputFileWindowsTest, ErrorsNameTheFileAndTheReason) {
  testing::TempDir dir;
  const std::string missing = testing::utf8Path(dir.path() / testing::pathFromUtf8("无此文件.csv"));
  EXPECT_EQ(InputFile::open(missing).error, "open " + missing + ": No such file or directory");
  const std::string folder = testing::utf8Path(dir.path());
  // The folder is recognised by its attributes before any open, hence "read" rather than "open" in
  // the text.
  EXPECT_EQ(InputFile::open(folder).error, "read " + folder + ": Is a directory");
}

}  // namespace
}  // namespace tessaly
