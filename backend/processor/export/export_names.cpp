#include "export_names.h"

#include "unicode_text.h"

namespace tessaly {
namespace {

constexpr const char* kUnnamed = "未命名";
constexpr size_t kMaxPartCodePoints = 80;
constexpr size_t kMaxFileNameBytes = 255;

}  // namespace

std::string sanitizeFilePart(std::string_view text) {
  text = trimSpace(text);
  if (text.empty()) return kUnnamed;
  std::string out;
  out.reserve(text.size());
  size_t codePoints = 0;
  bool inSpace = false;
  size_t pos = 0;
  while (pos < text.size() && codePoints < kMaxPartCodePoints) {
    Utf8Step step = decodeUtf8(text, pos);
    const size_t at = pos;
    pos += step.length;
    if (step.valid) {
      switch (step.codePoint) {
        case '\\': case '/': case ':': case '*': case '?': case '"':
        case '<': case '>': case '|': case '\r': case '\n': case '\t':
        case '\0':  // not a file-name character anywhere; left in, it would cut the name short
          inSpace = false;
          out.push_back('_');
          ++codePoints;
          continue;
        default:
          break;
      }
      if (isUnicodeSpace(step.codePoint)) {
        // A run of white space becomes one "_"; the text is trimmed, so runs are inner ones.
        if (!inSpace) {
          out.push_back('_');
          ++codePoints;
        }
        inSpace = true;
        continue;
      }
    }
    inSpace = false;
    // An invalid sequence becomes U+FFFD, as it does where the path is reported, so the
    // name on disk is the name listed.
    out.append(step.valid ? text.substr(at, step.length) : std::string_view("\xEF\xBF\xBD"));
    ++codePoints;
  }
  return out;
}

ExportMode exportModeOf(std::string_view mode) {
  if (mode == "full") return ExportMode::Full;
  if (mode == "separate") return ExportMode::Separate;
  if (mode == "by_city") return ExportMode::ByCity;
  if (mode == "by_carrier") return ExportMode::ByCarrier;
  if (mode == "by_time_zone") return ExportMode::ByTimeZone;
  return ExportMode::Merged;
}

namespace {

// Cuts whole code points off the end of stem until stem + tail fits in a file name.
std::string fitFileName(std::string_view stem, std::string_view tail) {
  while (!stem.empty() && stem.size() + tail.size() > kMaxFileNameBytes) {
    size_t cut = stem.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem = stem.substr(0, cut);
  }
  std::string name;
  name.reserve(stem.size() + tail.size());
  name.append(stem).append(tail);
  return name;
}

}  // namespace

std::string exportFileName(ExportMode mode, std::string_view date, std::string_view part,
                           std::string_view format) {
  std::string stem = "quorvel_";
  stem.append(date).append("_");
  switch (mode) {
    case ExportMode::Full:
      stem.append("完整结果");
      break;
    case ExportMode::Merged:
      stem.append("勾选地区合并");
      break;
    case ExportMode::Separate:
      stem.append(part);
      break;
    case ExportMode::ByCity:
      stem.append("城市_").append(part);
      break;
    case ExportMode::ByCarrier:
      stem.append("运营商_").append(part);
      break;
    case ExportMode::ByTimeZone:
      stem.append("时区_").append(part);
      break;
  }
  std::string tail = ".";
  tail.append(format);
  return fitFileName(stem, tail);
}

std::string FileNameBook::claim(const std::string& name) {
  std::string folded = foldCase(name);
  ++probes_;
  if (taken_.insert(folded).second) return name;
  const size_t dot = name.rfind('.');
  const std::string_view stem = std::string_view(name).substr(0, dot);
  const std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
  // Numbering goes on where the last name that folded alike stopped, so k such names cost k
  // probes, not k².
  size_t& n = nextNumber_.try_emplace(std::move(folded), 2).first->second;
  for (;; ++n) {
    std::string tail = " (" + std::to_string(n) + ")";
    tail.append(ext);
    std::string candidate = fitFileName(stem, tail);
    ++probes_;
    if (taken_.insert(foldCase(candidate)).second) {
      ++n;
      return candidate;
    }
  }
}

}  // namespace tessaly
