// The number normaliser against the rule written out in model.cpp: BOM, trim, ASCII digits,
// the 1 of eleven digits, length, then prefix.
#include <cstdint>
#include <string>
#include <string_view>

#include "model.h"
#include "phone_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto got = tessaly::NormalizeUSNumber(text);
  const fuzzmodel::Normalised want = fuzzmodel::normaliseNumber(text);
  FUZZ_CHECK(static_cast<bool>(got) == want.ok);
  FUZZ_CHECK((got ? *got.value : got.error) == want.text);

  // The text-free test the runs use must agree with it.
  const tessaly::PhoneDigits digits = tessaly::checkPhone(text);
  FUZZ_CHECK((digits.check == tessaly::PhoneCheck::Ok) == want.ok);
  if (want.ok) FUZZ_CHECK(digits.digits == std::stoull(want.text));
  FUZZ_CHECK(tessaly::phoneCheckText(digits) == (want.ok ? std::string() : want.text));
  return 0;
}
