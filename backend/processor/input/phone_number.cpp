#include "phone_number.h"

#include "unicode_text.h"

namespace tessaly {

PhoneDigits checkPhone(std::string_view text) {
  PhoneDigits out;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  text = trimSpace(text);
  if (text.empty()) return out;

  // Removing every run of non-digits leaves the ASCII digits in their order. Digit bytes
  // never occur inside a multi-byte UTF-8 sequence, so a byte test is exact. Every byte is
  // stored and only a digit moves the count on: no branch on the bytes, which mix digits
  // and separators unpredictably, and no chain of multiplications through the loop.
  unsigned char digits[64];
  uint64_t count = 0;
  for (unsigned char c : text) {
    const unsigned digit = static_cast<unsigned>(c) - '0';
    digits[count & 63] = static_cast<unsigned char>(digit);
    count += digit <= 9;
  }
  const unsigned char* d = digits;
  if (count == 11 && d[0] == 1) {
    ++d;
    count = 10;
  }
  out.digitCount = count;
  if (count != 10) {
    out.check = PhoneCheck::BadLength;
    return out;
  }
  if (d[0] < 2 || d[3] < 2) {
    out.check = PhoneCheck::BadPrefix;
    return out;
  }
  uint64_t value = 0;
  for (int i = 0; i < 10; ++i) value = value * 10 + d[i];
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
