/*
 * Splits an in-memory CSV buffer into records, one per call of next(). Each call skips empty
 * lines, then walks the fields with findAny, which jumps to the next byte that matters. Fields are
 * views straight into the input, except quoted ones whose text had to be rebuilt; those live in
 * scratch_ and get their views once the record is complete. The position and line counter carry
 * over between calls, and faults go through fail(), which builds the message.
 */
#include "csv_reader.h"

#include <emmintrin.h>

namespace tessaly {
namespace {

// Offset of the first of the bytes a, b, c at or after p, or size. Sixteen bytes per step.
size_t findAny(const char* d, size_t p, size_t size, char a, char b, char c) {
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  // Full blocks are compared only while 16 bytes remain, so the load never reads past the buffer;
  // the loop below handles the tail.
  while (p + 16 <= size) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, vc));
    const int mask = _mm_movemask_epi8(hit);
    // Bit i of the mask stands for byte i, so the lowest set bit is the first hit: mask 0b1000
    // gives p + 3.
    if (mask) return p + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    p += 16;
  }
  while (p < size && d[p] != a && d[p] != b && d[p] != c) ++p;
  return p;
}

}  // namespace

bool CsvReader::atLineEnd(size_t p) const {
  if (p >= data_.size()) return true;
  const char c = data_[p];
  if (c == '\n') return true;
  // A "\r" with other data after it is not a line end and stays in the field.
  return c == '\r' && (p + 1 == data_.size() || data_[p + 1] == '\n');
}

void CsvReader::skipLineEnd(size_t& p) {
  if (p < data_.size() && data_[p] == '\r') ++p;
  if (p < data_.size() && data_[p] == '\n') {
    ++p;
    ++line_;
  }
}

CsvReader::Status CsvReader::fail(int64_t line, int64_t column, const char* what) {
  // A fault on a later line than the record's first names both lines, since the quoted field may
  // have opened far above.
  if (line == recordLine_) {
    error_ = "parse error on line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
  } else {
    error_ = "record on line " + std::to_string(recordLine_) + "; parse error on line " + std::to_string(line) +
             ", column " + std::to_string(column) + ": " + what;
  }
  return Status::Error;
}

CsvReader::Status CsvReader::next(size_t limit) {
  const size_t size = data_.size();
  const char* d = data_.data();
  for (;;) {
    // Checked again after each skipped empty line, so a record that starts exactly at the limit is
    // left for a later call.
    if (pos_ >= size || pos_ >= limit) return Status::End;
    if (!atLineEnd(pos_)) break;
    skipLineEnd(pos_);  // a line that holds nothing
  }

  recordLine_ = line_;
  fields_.clear();
  unescaped_.clear();
  scratch_.clear();
  size_t p = pos_;
  size_t lineStart = p;
  const char delimiter = delimiter_;

  for (;;) {
    if (p < size && d[p] == '"') {
      ++p;
      size_t directBegin = p;
      bool inScratch = false;
      size_t scratchBegin = scratch_.size();
      // Switches the field from a direct view to rebuilt text. The first call also copies
      // everything since the opening quote; later calls append just the given range.
      auto toScratch = [&](size_t from, size_t to) {
        if (!inScratch) {
          inScratch = true;
          scratch_.append(d + directBegin, from - directBegin);
        }
        scratch_.append(d + from, to - from);
      };
      for (;;) {
        // Two bytes matter inside quotes, so "\n" is passed twice to fill the third slot.
        const size_t q = findAny(d, p, size, '"', '\n', '\n');
        if (q < size && d[q] == '"') {
          const size_t quote = q;
          if (inScratch) toScratch(p, quote);
          p = quote + 1;
          if (p < size && d[p] == '"') {
            // A doubled quote stands for one quote.
            if (!inScratch) toScratch(quote, quote);
            scratch_.push_back('"');
            ++p;
            continue;
          }
          if (inScratch) {
            // Stored as an offset, because scratch_ may still reallocate while later fields are
            // read. The empty view added next holds the field's place in the order.
            unescaped_.push_back({fields_.size(), scratchBegin, scratch_.size() - scratchBegin});
            fields_.emplace_back();
          } else {
            fields_.emplace_back(d + directBegin, quote - directBegin);
          }
          if (p < size && d[p] == delimiter) {
            ++p;
            break;  // next field
          }
          if (atLineEnd(p)) {
            skipLineEnd(p);
            goto recordDone;
          }
          return fail(line_, static_cast<int64_t>(quote - lineStart + 1), kErrQuote);
        }
        if (q < size) {
          // The field goes on past a line end, which it holds as "\n" even when written "\r\n".
          const size_t contentEnd = (q > p && d[q - 1] == '\r') ? q - 1 : q;
          toScratch(p, contentEnd);
          scratch_.push_back('\n');
          // Points one past the line end, with "\r\n" counted as one byte: for "abc preceded by a
          // quote and followed by a newline, 4 - 0 + 2 = 6.
          const int64_t columnAfter = static_cast<int64_t>(contentEnd - lineStart + 2);
          p = q + 1;
          const int64_t contentLine = line_;
          ++line_;
          lineStart = p;
          // Nothing follows the line end, so the fault is reported on the line just read, not on
          // the empty one after it.
          if (p >= size || (p + 1 == size && d[p] == '\r')) {
            pos_ = size;
            return fail(contentLine, columnAfter, kErrQuote);
          }
          continue;
        }
        // The input ends inside the quoted field; a final "\r" is not part of it.
        const size_t contentEnd = (q > p && d[q - 1] == '\r') ? q - 1 : q;
        pos_ = size;
        return fail(line_, static_cast<int64_t>(contentEnd - lineStart + 1), kErrQuote);
      }
      continue;
    }

    const size_t q = findAny(d, p, size, delimiter, '"', '\n');
    if (q < size && d[q] == '"') return fail(line_, static_cast<int64_t>(q - lineStart + 1), kErrBareQuote);
    if (q < size && d[q] == delimiter) {
      fields_.emplace_back(d + p, q - p);
      // A delimiter at the very end leaves p at size, and the next round adds an empty last field:
      // "a," gives "a" and "".
      p = q + 1;
      continue;
    }
    // Line end or end of input: "\r\n" and a final "\r" are not data.
    const size_t end = (q > p && d[q - 1] == '\r') ? q - 1 : q;
    fields_.emplace_back(d + p, end - p);
    p = q;
    skipLineEnd(p);
    break;
  }

recordDone:
  pos_ = p;
  // Unescaped fields point into scratch_, which no longer grows.
  for (const Unescaped& u : unescaped_) fields_[u.field] = std::string_view(scratch_).substr(u.begin, u.length);
  return Status::Record;
}

}  // namespace tessaly
