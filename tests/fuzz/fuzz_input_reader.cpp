// The input reader (TXT and CSV layouts) against the rules written out in model.cpp.
// The first byte picks the layout; the rest is the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "input_rows.h"
#include "model.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool txt = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = fuzzmodel::writeScratch(txt ? "input.TXT" : "input.csv", bytes);

  const auto got = tessaly::readInputRows(path);
  const fuzzmodel::InputModel want = fuzzmodel::readInput(bytes, txt);
  FUZZ_CHECK(static_cast<bool>(got) == !want.failed);
  if (want.failed) {
    FUZZ_CHECK(got.error.find(want.failure) != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(got.value->header == want.header);
  FUZZ_CHECK(got.value->rows == want.rows);
  return 0;
}
