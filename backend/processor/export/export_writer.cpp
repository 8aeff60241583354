#include "export_writer.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>

#include "export_paths.h"
#include "platform.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

constexpr size_t kBufferBytes = 256 * 1024;
constexpr std::string_view kCsvHeader = "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n";

// A file written through one large buffer: a write error is kept and reported by finish(),
// and bytes the system took before it stay in the file.
class BufferedFile {
 public:
  // buffer: kBufferBytes, the caller's, so a run of files shares one.
  BufferedFile(const std::string& path, char* buffer) : path_(path), buffer_(buffer) {
    // A NUL would cut the name short and write somewhere else (the system layer also refuses
    // to follow a symlink planted under the file's name).
    const int errnum = path.find('\0') != std::string::npos ? EINVAL : file_.open(path);
    if (errnum) error_ = systemError("open", path, errnum);
  }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  bool ok() const { return !error_; }

  void put(std::string_view bytes) {
    if (bytes.size() > kBufferBytes - used_) {
      drain();
      if (bytes.size() > kBufferBytes) {
        writeAll(bytes.data(), bytes.size());
        return;
      }
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void put(char c) {
    if (used_ == kBufferBytes) drain();
    buffer_[used_++] = c;
  }
  MaybeError finish() {
    drain();
    return error_;
  }

 private:
  void drain() {
    writeAll(buffer_, used_);
    used_ = 0;
  }
  void writeAll(const char* p, size_t n) {
    if (error_ || n == 0) return;
    if (const int errnum = file_.write(p, n)) error_ = systemError("write", path_, errnum);
  }

  std::string path_;
  platform::OutputFile file_;
  char* buffer_;
  size_t used_ = 0;
  MaybeError error_;
};

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\.") return true;
  const unsigned char first = static_cast<unsigned char>(field.front());
  if (first < 0x80 ? isUnicodeSpace(first) : startsWithSpace(field)) return true;
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

template <class Out>
void putField(Out& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out.put(field);
    return;
  }
  out.put('"');
  size_t from = 0;
  for (size_t quote = field.find('"'); quote != std::string_view::npos; quote = field.find('"', from)) {
    out.put(field.substr(from, quote + 1 - from));
    out.put('"');
    from = quote + 1;
  }
  out.put(field.substr(from));
  out.put('"');
}

// The exported number of a valid row: "1" and the ten digits, which never need quotes.
void putNumber(BufferedFile& out, const RowView& row) {
  char text[11];
  text[0] = '1';
  writeDigits(row.digits, text + 1);
  out.put(std::string_view(text, sizeof text));
}

void putLine(BufferedFile& out, const RowView& row) {
  if (row.kind == RowKind::Invalid) {
    out.put(row.raw);
  } else {
    putNumber(out, row);
  }
  out.put('\n');
}

struct TextOut {
  std::string& text;
  void put(std::string_view bytes) { text.append(bytes); }
  void put(char c) { text.push_back(c); }
};

}  // namespace

// Columns 3 to 6 of a record depend only on the row's reference entry (or on its kind), so
// each is encoded once per export, not once per row.
class RowWriter::MiddleFields {
 public:
  explicit MiddleFields(const RetainedResults& results)
      : results_(results), slots_(size_t{results.table().entryCount()} + 2) {}

  std::string_view of(const RowView& row) {
    const size_t entries = slots_.size() - 2;
    const size_t slot = row.kind == RowKind::Unknown ? entries : row.kind == RowKind::Invalid ? entries + 1 : row.entry;
    Slot& s = slots_[slot];
    if (s.length == 0) {
      s.begin = text_.size();
      TextOut out{text_};
      putField(out, regionOf(results_, row));
      out.put(',');
      putField(out, cityOf(results_, row));
      out.put(',');
      putField(out, carrierOf(results_, row));
      out.put(',');
      putField(out, statusOf(row));
      out.put(',');
      s.length = text_.size() - s.begin;
    }
    return std::string_view(text_).substr(s.begin, s.length);
  }

 private:
  struct Slot {
    size_t begin = 0;
    size_t length = 0;  // at least the four commas once encoded
  };
  const RetainedResults& results_;
  std::vector<Slot> slots_;
  std::string text_;
};

namespace {

// Invalid rows have an empty number and NPA-NXX; a valid row's "ddd-ddd" needs no quotes.
void putRecord(BufferedFile& out, RowWriter::MiddleFields& middle, const RowView& row) {
  putField(out, row.raw);
  if (row.kind == RowKind::Invalid) {
    out.put(",,");
    out.put(middle.of(row));
    out.put('\n');
    return;
  }
  char number[13] = {',', '1'};
  writeDigits(row.digits, number + 2);
  number[12] = ',';
  out.put(std::string_view(number, sizeof number));
  out.put(middle.of(row));
  const char block[8] = {number[2], number[3], number[4], '-', number[5], number[6], number[7], '\n'};
  out.put(std::string_view(block, sizeof block));
}

}  // namespace

std::string exportNumber(const RowView& row) {
  std::string standard = standardOf(row);
  std::string_view number = trimSpace(standard);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  return std::string(number);
}

RowWriter::RowWriter(const RetainedResults& results) : results_(results), buffer_(new char[kBufferBytes]) {}
RowWriter::~RowWriter() = default;

MaybeError writeRows(const std::string& path, const RetainedResults& results,
                     std::span<const RowIndex> rows, std::string_view format) {
  return RowWriter(results).write(path, rows, format);
}

MaybeError RowWriter::write(const std::string& path, std::span<const RowIndex> rows, std::string_view format,
                            Progress* progress) {
  const RetainedResults& results = results_;
  BufferedFile out(path, buffer_.get());
  if (!out.ok()) return out.finish();
  const bool txt = format == "txt";
  if (!txt) {
    out.put(kCsvHeader);
    if (!middle_) middle_ = std::make_unique<MiddleFields>(results);
  }
  // Rows come in export order, scattered over memory. A pipeline of three batches: the rows
  // two batches ahead are asked for, the next batch is looked up and its texts asked for,
  // while this one is written, so the misses overlap the writing.
  constexpr size_t kBatch = 32;
  RowView batches[2][kBatch];
  auto ask = [&](size_t base) {
    for (size_t j = base; j < std::min(base + kBatch, rows.size()); ++j) results.prefetch(rows[j]);
  };
  auto lookUp = [&](size_t base, RowView* batch) {
    for (size_t j = base; j < std::min(base + kBatch, rows.size()); ++j) {
      batch[j - base] = results.row(rows[j]);
      if (batch[j - base].kind == RowKind::Invalid || !txt) __builtin_prefetch(batch[j - base].raw.data());
    }
  };
  ask(0);
  ask(kBatch);
  lookUp(0, batches[0]);
  // Progress is counted (and a cancel looked at) once every kReportBatches batches.
  constexpr size_t kReportBatches = 64;
  size_t reported = 0;
  for (size_t base = 0, k = 0, batch = 0; base < rows.size() && out.ok(); base += kBatch, k ^= 1) {
    if (progress && ++batch % kReportBatches == 0) {
      progress->add(base - reported, base - reported);
      reported = base;
      if (progress->cancelled()) return kErrCancelled;  // the file closes unflushed
    }
    ask(base + 2 * kBatch);
    lookUp(base + kBatch, batches[k ^ 1]);
    const size_t n = std::min(kBatch, rows.size() - base);
    for (size_t j = 0; j < n; ++j) {
      if (txt) {
        putLine(out, batches[k][j]);
      } else {
        putRecord(out, *middle_, batches[k][j]);
      }
    }
  }
  if (progress) progress->add(rows.size() - reported, rows.size() - reported);
  return out.finish();
}

}  // namespace tessaly
