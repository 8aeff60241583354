#include "phone_number.h"

#include "unicode_text.h"

namespace tessaly {

PhoneDigits checkPhone(std::string_view text) {
  PhoneDigits out;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  text = trimSpace(text);
  if (text.empty()) return out;

  // Removing every run of non-digits leaves the ASCII digits in their order. Digit bytes
  // never occur inside a multi-byte UTF-8 sequence, so a byte test is exact.
  uint64_t count = 0;
  uint64_t value = 0;
  for (unsigned char c : text) {
    const unsigned digit = static_cast<unsigned>(c) - '0';
    if (digit > 9) continue;
    if (count < 11) value = value * 10 + digit;
    ++count;
  }
  if (count == 11 && value / 10000000000ULL == 1) {
    count = 10;
    value -= 10000000000ULL;
  }
  out.digitCount = count;
  if (count != 10) {
    out.check = PhoneCheck::BadLength;
    return out;
  }
  const uint64_t first = value / 1000000000ULL;
  const uint64_t fourth = (value / 1000000ULL) % 10;
  if (first < 2 || fourth < 2) {
    out.check = PhoneCheck::BadPrefix;
    return out;
  }
  out.check = PhoneCheck::Ok;
  out.digits = value;
  return out;
}

std::string phoneCheckText(const PhoneDigits& result) {
  switch (result.check) {
    case PhoneCheck::Ok:
      return {};
    case PhoneCheck::Empty:
      return "empty phone number";
    case PhoneCheck::BadLength:
      return "invalid phone length: " + std::to_string(result.digitCount);
    case PhoneCheck::BadPrefix:
      break;
  }
  return "invalid us phone prefix";
}

Result<std::string> NormalizeUSNumber(std::string_view text) {
  const PhoneDigits result = checkPhone(text);
  if (result.check != PhoneCheck::Ok) return Result<std::string>::fail(phoneCheckText(result));
  std::string digits(10, '0');
  uint64_t v = result.digits;
  for (int i = 9; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return Result<std::string>::ok(std::move(digits));
}

}  // namespace tessaly
