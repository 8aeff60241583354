/*
 * Checks what happens to bus errors around a mapped input file: one caused by reading past a
 * shortened end is absorbed and reported, any other still ends the process.
 */
#include "input_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "support/temp_files.h"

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
  // The file now ends at 4096, so these reads lie beyond it. They have to come before the second
  // truncatedWhileRead check, since the reads are what reveal the cut.
  for (size_t i = 8192; i < file.data().size(); ++i) nonZeroPastEnd += file.data()[i] != 0;

  EXPECT_EQ(nonZeroPastEnd, 0u);
  EXPECT_TRUE(file.truncatedWhileRead());
  EXPECT_EQ(file.data().substr(0, 11), "2023021234\n");
}

// EXPECT_EXIT runs the block in a child process, so the test program survives.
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
