#pragma once
// Normalisation of North American (+1) numbers to their ten national digits.
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace tessaly {

enum class PhoneCheck : uint8_t { Ok, Empty, BadLength, BadPrefix };

struct PhoneDigits {
  PhoneCheck check = PhoneCheck::Empty;
  uint64_t digits = 0;       // the ten digits as an integer when Ok
  uint64_t digitCount = 0;   // ASCII digits kept (after dropping a leading 1 of eleven)
};

// The whole test without building any text: drops one leading byte-order mark, trims
// Unicode white space, keeps only the ASCII digits 0-9 (anything else, other scripts'
// digits and invalid bytes included, is removed), drops the 1 of an eleven-digit number.
PhoneDigits checkPhone(std::string_view text);

// The ten digits, or one of the texts "empty phone number", "invalid phone length: N",
// "invalid us phone prefix".
Result<std::string> NormalizeUSNumber(std::string_view text);

std::string phoneCheckText(const PhoneDigits& result);

}  // namespace tessaly
