#pragma once
// Compact JSON text written piece by piece and handed on in blocks, so an answer of hundreds
// of megabytes (the preview of one huge cell) is never held whole unless the receiver keeps it.
// The bytes are those of nlohmann::json's dump() with invalid UTF-8 replaced: written here
// because the library prints only a JSON value it holds, a second copy of every text.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit JsonWriter(Sink sink);
  ~JsonWriter();  // hands on what is left
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);
  // A string value; a text that is not valid UTF-8 gets U+FFFD for each invalid sequence.
  void text(std::string_view value);
  void number(int64_t value);
  void number(double value);
  // A value already in JSON form (null, true, a number the library printed).
  void literal(std::string_view json);
  void flush();

 private:
  void open(char bracket);
  void close(char bracket);
  void separate();
  void escaped(std::string_view value);
  void put(std::string_view bytes);

  Sink sink_;
  std::string buffer_;
  bool needComma_ = false;
};

// Writers over the two places an answer goes.
JsonWriter::Sink appendTo(std::string& out);
JsonWriter::Sink writeTo(std::FILE* out);

}  // namespace tessaly
