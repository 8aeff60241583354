#include "record_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "input_rows.h"
#include "temp_files.h"

namespace tessaly {
namespace {

using testing::TempDir;

// Records, offsets and the final status as one text, so two readers compare in one line.
template <class Reader>
std::string transcript(Reader& reader) {
  std::string out;
  CsvReader::Status status;
  while ((status = reader.next()) == CsvReader::Status::Record) {
    for (const auto& f : reader.fields()) {
      out.push_back('[');
      out.append(f);
      out.push_back(']');
    }
    out.push_back('@');
    out.append(std::to_string(reader.offset()));
    out.push_back('\n');
  }
  if (status == CsvReader::Status::Error) return out + "error: " + reader.error();
  return out + "end@" + std::to_string(reader.offset());
}

struct WholeReader {  // CsvReader over the whole text, with next() taking no limit
  CsvReader reader;
  size_t limit;
  CsvReader::Status next() { return reader.next(limit); }
  const std::vector<std::string_view>& fields() const { return reader.fields(); }
  size_t offset() const { return reader.offset(); }
  const std::string& error() const { return reader.error(); }
};

// Whatever the window's size, the records are those of one reader over the whole file: lines
// and quoted fields cut by a window's end, lines longer than a window, errors and their line
// numbers, blank lines, CRLF, a limit.
TEST(RecordWindowTest, ReadsWhatOneReaderOverTheWholeFileReads) {
  const std::string texts[] = {
      "name,phone\nAna,2023021234\nBo,\"(202) 302\n1235\"\n\n\r\nCy,\"say \"\"hi\"\"\"\r\nDee,2023021236",
      "a,\"one\ntwo\nthree\nfour\",b\nc,d\n",
      "x,y\n\"unterminated,\nfield\n",
      "x,y\nok,1\nbad\"quote,2\nz,3\n",
      "long line with no break at all in it and more,2023021234\nshort\n",
      "\n\n\n",
      "last,\"quoted\"\r",
      "aa\nbb\ncccccc\n",  // a window of 8 ends its lines at the limit
  };
  TempDir dir;
  int k = 0;
  for (const std::string& text : texts) {
    const std::string path = dir.write("in" + std::to_string(k++) + ".csv", text);
    auto opened = InputFile::open(path);
    ASSERT_TRUE(opened) << opened.error;
    for (size_t limit : {SIZE_MAX, text.size() / 2}) {
      WholeReader whole{CsvReader(text, ','), limit};
      const std::string expected = transcript(whole);
      for (size_t window : {1, 2, 3, 5, 8, 13, 64, 4096}) {
        RecordWindow reader(**opened.value, path, ',', nullptr, window);
        reader.seek(0, 1, limit);
        EXPECT_EQ(transcript(reader), expected) << "text " << k - 1 << ", window " << window << ", limit " << limit;
      }
    }
  }
}

TEST(RecordWindowTest, StartsAtALineWithItsNumber) {
  TempDir dir;
  const std::string text = "h\na\nb,\"x\nbad\"y\n";
  const std::string path = dir.write("in.csv", text);
  auto opened = InputFile::open(path);
  ASSERT_TRUE(opened) << opened.error;
  RecordWindow reader(**opened.value, path, ',', std::make_shared<SpareMemory>(size_t{1} << 30), 4);
  reader.seek(4, 3);
  ASSERT_EQ(reader.next(), CsvReader::Status::Error);
  CsvReader whole(text, ',');
  whole.seek(4, 3);
  ASSERT_EQ(whole.next(), CsvReader::Status::Error);
  EXPECT_EQ(reader.error(), whole.error());
}

#ifndef _WIN32
// A file cut short after it was opened ends the reading with the run's own error, not with
// records made of whatever the missing bytes would have been.
TEST(RecordWindowTest, AFileCutShortWhileReadIsAnError) {
  TempDir dir;
  std::string text;
  while (text.size() < 100000) text += "2023021234\n";
  const std::string path = dir.write("cut.txt", text);
  auto opened = InputFile::open(path);
  ASSERT_TRUE(opened) << opened.error;
  std::filesystem::resize_file(testing::pathFromUtf8(path), 50000);
  RecordWindow reader(**opened.value, path, '\t', nullptr, 4096);
  reader.seek(0, 1);
  CsvReader::Status status;
  while ((status = reader.next()) == CsvReader::Status::Record) {
  }
  ASSERT_EQ(status, CsvReader::Status::Error);
  EXPECT_EQ(reader.error(), truncatedWhileReadError(path));
}
#endif

}  // namespace
}  // namespace tessaly
