/*
 * Checks that a mapped input file survives being cut short by another program. The truncation
 * tests open files through InputFile, shorten them on disk, then touch bytes past the new end,
 * which must read as zero and turn truncatedWhileRead true. The last test keeps SIGBUS fatal when
 * no mapped file caused it.
 */
#include "input_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "temp_files.h"

namespace tessaly {
namespace {

// Another program cutting the file short while it is mapped must not kill the process.
TEST(InputFileTest, FileTruncatedWhileMappedReadsZerosAndIsReported) {
  testing::TempDir dir;
  std::string lines;
  while (lines.size() < (1u << 20)) lines += "2023021234\n";
  const std::string path = dir.write("numbers.txt", lines);

  auto opened = InputFile::open(path);
  ASSERT_TRUE(opened) << opened.error;
  const InputFile& file = **opened.value;
  ASSERT_EQ(file.data().size(), lines.size());
  EXPECT_FALSE(file.truncatedWhileRead());

  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  size_t nonZeroPastEnd = 0;
  // With 4 KiB pages, the bytes from 8192 on lie on pages wholly past the new end at 4096, where
  // an unguarded mapping raises SIGBUS.
  for (size_t i = 8192; i < file.data().size(); ++i) nonZeroPastEnd += file.data()[i] != 0;

  EXPECT_EQ(nonZeroPastEnd, 0u);
  EXPECT_TRUE(file.truncatedWhileRead());
  EXPECT_EQ(file.data().substr(0, 11), "2023021234\n");
}

// However many files are mapped at once (overlapping runs), each is guarded.
TEST(InputFileTest, EveryOneOfManyMappedFilesIsGuarded) {
  testing::TempDir dir;
  std::vector<std::unique_ptr<InputFile>> files;
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) {
    paths.push_back(dir.write(std::to_string(i) + ".txt", std::string(3 * 4096, '7')));
    auto opened = InputFile::open(paths.back());
    ASSERT_TRUE(opened) << opened.error;
    files.push_back(std::move(*opened.value));
  }
  // The last, a middle and the first mapping; each file spans 12288 bytes, so offset 8192 is far
  // past a cut at 100.
  for (int i : {199, 70, 0}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(::truncate(paths[i].c_str(), 100), 0);
    EXPECT_EQ(files[i]->data()[2 * 4096], '\0');
    EXPECT_TRUE(files[i]->truncatedWhileRead());
  }
  // File 100 was never cut: a fault in one file must not mark another.
  EXPECT_FALSE(files[100]->truncatedWhileRead());
  // Slots are handed back: files opened after many were closed are guarded too.
  files.clear();
  auto again = InputFile::open(dir.write("again.txt", std::string(3 * 4096, '7')));
  ASSERT_TRUE(again) << again.error;
  ASSERT_EQ(::truncate((dir.path() / "again.txt").c_str(), 0), 0);
  EXPECT_EQ((*again.value)->data()[4096], '\0');
  EXPECT_TRUE((*again.value)->truncatedWhileRead());
}

// The signal is raised by hand in a child process while a file is mapped, so a handler that
// swallowed every SIGBUS would fail here.
TEST(InputFileTest, BusErrorOutsideInputFilesStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        testing::TempDir dir;
        auto opened = InputFile::open(dir.write("a.txt", std::string(8192, '1')));
        std::raise(SIGBUS);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace tessaly
