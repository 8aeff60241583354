#pragma once
// Plain, slow restatements of the engine's reading rules, written apart from the engine's
// code, that the fuzz targets hold the engine to; and a check that aborts (libFuzzer keeps
// the input that made it fail).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                      \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

namespace fuzzmodel {

using Record = std::vector<std::string>;

// Strict RFC 4180 reading, one byte at a time: empty lines skipped, "\r\n" and a final "\r"
// end a line, "\r\n" inside quotes is kept as "\n". On a fault, `failure` names it (the
// text that ends the reader's error) and no record counts.
struct CsvText {
  std::vector<Record> records;
  std::string failure;
};
CsvText readCsv(std::string_view data, char delimiter);

// Unicode white space as the engine counts it; invalid UTF-8 is never white space.
bool isSpace(char32_t c);
std::string_view trim(std::string_view text);
bool isBlank(std::string_view text);
// Simple lower-case mapping per code point; invalid bytes stay.
std::string lower(std::string_view text);

// The ten digits, or the normaliser's error text.
struct Normalised {
  bool ok = false;
  std::string text;
};
Normalised normaliseNumber(std::string_view text);

// An input file read by the TXT (`txt`) or CSV rules: header and kept rows, or the error.
struct InputModel {
  bool failed = false;
  std::string failure;  // the CSV fault, or the empty-file text
  Record header;
  std::vector<Record> rows;
};
InputModel readInput(std::string_view data, bool txt);

}  // namespace fuzzmodel
