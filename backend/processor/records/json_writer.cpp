/*
 * Writes JSON as a stream of small pieces gathered in a buffer and passed to a sink in blocks.
 * Public calls end in put(), and a single needComma_ flag places the commas, so no stack of open
 * containers is kept. The caller must therefore issue begin, key, value and end calls in a valid
 * order.
 */
#include "json_writer.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "unicode_text.h"

namespace tessaly {
namespace {

// Blocks handed on at a time; a longer run of plain bytes goes on without being copied.
constexpr size_t kBlock = 1 << 16;

// The escape the library prints for a byte that needs one: the short forms, else \u00XX.
std::string_view escapeOf(unsigned char c, char (&scratch)[6]) {
  switch (c) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      scratch[0] = '\\', scratch[1] = 'u', scratch[2] = '0', scratch[3] = '0';
      scratch[4] = kHex[c >> 4], scratch[5] = kHex[c & 15];
      return std::string_view(scratch, 6);
    }
  }
}

}  // namespace

JsonWriter::JsonWriter(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBlock); }

// The last flush calls the sink, so whatever the sink writes to must outlive the writer.
JsonWriter::~JsonWriter() { flush(); }

void JsonWriter::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

void JsonWriter::put(std::string_view bytes) {
  if (bytes.size() >= kBlock) {
    // Buffered bytes go first, or the long run would overtake them.
    flush();
    sink_(bytes);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kBlock) flush();
}

// Called before each value or key. In {"a":1,"b":2} the flag is false after the brace and after
// each colon, and true after the 1, which yields the one comma.
void JsonWriter::separate() {
  if (needComma_) put(",");
  needComma_ = true;
}

void JsonWriter::open(char bracket) {
  separate();
  put(std::string_view(&bracket, 1));
  needComma_ = false;
}

void JsonWriter::close(char bracket) {
  put(std::string_view(&bracket, 1));
  needComma_ = true;
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::key(std::string_view name) {
  text(name);
  put(":");
  needComma_ = false;
}

void JsonWriter::text(std::string_view value) {
  separate();
  put("\"");
  if (isValidUtf8(value))
    escaped(value);
  else
    escaped(toValidUtf8(value));
  put("\"");
}

void JsonWriter::escaped(std::string_view value) {
  char scratch[6];
  size_t plain = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    // Unsigned, so that bytes of multi-byte characters do not compare as negative, and thus below
    // 0x20, where char is signed.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    put(value.substr(plain, i - plain));
    put(escapeOf(c, scratch));
    plain = i + 1;
  }
  put(value.substr(plain));
}

void JsonWriter::number(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, and to_chars adds no terminator.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  literal(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// The library's own shortest form (and "null" where JSON has no number).
void JsonWriter::number(double value) { literal(nlohmann::json(value).dump()); }

void JsonWriter::literal(std::string_view json) {
  separate();
  put(json);
}

JsonWriter::Sink appendTo(std::string& out) {
  // Holds a reference, so the string must stay in place as long as the sink is used.
  return [&out](std::string_view bytes) { out.append(bytes); };
}

JsonWriter::Sink writeTo(std::FILE* out) {
  return [out](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out); };
}

}  // namespace tessaly
