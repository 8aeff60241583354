/*
 * Writes chosen rows of a result set to a file, as one number per line or as CSV records.
 * writeRows opens the file, looks up each index as a RowView and passes it to the line or record
 * function, which puts its bytes into one shared buffer. The first error is kept beside that
 * buffer and stops the row loop at its next check. finish() has to come last, as it writes what
 * the buffer still holds.
 */
#include "export_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "export_paths.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

constexpr size_t kBufferBytes = 256 * 1024;
// These names must keep the order in which putRecord writes its fields; nothing else ties the two
// together.
constexpr std::string_view kCsvHeader = "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n";

// A file written through one large buffer: a write error is kept and reported by finish(),
// and bytes the system took before it stay in the file.
class BufferedFile {
 public:
  explicit BufferedFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      error_ = systemError("open", path, errno);
    } else {
      buffer_.reset(new char[kBufferBytes]);
    }
  }
  ~BufferedFile() {
    if (fd_ >= 0) ::close(fd_);  // a close error is not reported
  }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  bool ok() const { return !error_; }

  void put(std::string_view bytes) {
    // used_ stays within kBufferBytes, so the subtraction cannot wrap. With 262,000 of 262,144
    // bytes used, a piece of 200 drains the buffer first and then starts it anew. A piece larger
    // than the whole buffer goes straight to the file, after the drain so that the bytes keep
    // their order.
    if (bytes.size() > kBufferBytes - used_) {
      drain();
      if (bytes.size() > kBufferBytes) {
        writeAll(bytes.data(), bytes.size());
        return;
      }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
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
    writeAll(buffer_.get(), used_);
    used_ = 0;
  }
  // A write may take fewer bytes than asked, so the loop goes on from there. Once error_ is set
  // nothing more is written, yet drain() still resets used_, so later puts stay inside the buffer.
  void writeAll(const char* p, size_t n) {
    while (n > 0 && !error_) {
      ssize_t done = ::write(fd_, p, n);
      if (done < 0) {
        if (errno == EINTR) continue;
        error_ = systemError("write", path_, errno);
        return;
      }
      p += done;
      n -= static_cast<size_t>(done);
    }
  }

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  MaybeError error_;
};

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\.") return true;
  if (startsWithSpace(field)) return true;
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void putField(BufferedFile& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out.put(field);
    return;
  }
  out.put('"');
  size_t from = 0;
  // Each piece ends with the quote it found, and a second one follows: a"b goes out as a" then "
  // then b, which makes "a""b" with the outer quotes.
  for (size_t quote = field.find('"'); quote != std::string_view::npos; quote = field.find('"', from)) {
    out.put(field.substr(from, quote + 1 - from));
    out.put('"');
    from = quote + 1;
  }
  out.put(field.substr(from));
  out.put('"');
}

void putLine(BufferedFile& out, const RowView& row) {
  std::string number = exportNumber(row);
  out.put(number.empty() ? row.raw : std::string_view(number));
  out.put('\n');
}

void putRecord(BufferedFile& out, const RetainedResults& results, const RowView& row) {
  putField(out, row.raw);
  out.put(',');
  putField(out, exportNumber(row));
  out.put(',');
  putField(out, regionOf(results, row));
  out.put(',');
  putField(out, cityOf(results, row));
  out.put(',');
  putField(out, carrierOf(results, row));
  out.put(',');
  putField(out, statusOf(row));
  out.put(',');
  putField(out, npaNxxOf(row));
  out.put('\n');
}

}  // namespace

std::string exportNumber(const RowView& row) {
  std::string standard = standardOf(row);
  // Blanks go first, so that a "+" behind them is at the front when tested.
  std::string_view number = trimSpace(standard);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  return std::string(number);
}

MaybeError writeRows(const std::string& path, const RetainedResults& results,
                     std::span<const RowIndex> rows, std::string_view format) {
  BufferedFile out(path);
  if (!out.ok()) return out.finish();
  const bool txt = format == "txt";
  if (!txt) out.put(kCsvHeader);
  for (RowIndex index : rows) {
    if (!out.ok()) break;
    const RowView row = results.row(index);
    if (txt) {
      putLine(out, row);
    } else {
      putRecord(out, results, row);
    }
  }
  return out.finish();
}

}  // namespace tessaly
