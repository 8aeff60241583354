#pragma once
// The names of export files: file-name parts cleaned, a name by mode and date, and names kept
// apart within one export.
#include <cstddef>
#include <string>
#include <string_view>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

namespace tessaly {

// Trimmed, the twelve unsafe characters (and NUL) and white-space runs turned into "_", each
// invalid UTF-8 sequence into U+FFFD, at most 80 code points, "未命名" when empty.
std::string sanitizeFilePart(std::string_view text);

enum class ExportMode { Full, Merged, Separate, ByCity, ByCarrier, ByTimeZone };
ExportMode exportModeOf(std::string_view mode);

// The file name of one export file; part is the cleaned region code or group name
// (ignored for Full and Merged). Shortened at a code point when longer than a file name
// may be.
std::string exportFileName(ExportMode mode, std::string_view date, std::string_view part,
                           std::string_view format);

// Keeps the files of one export apart: a name that equals an earlier one without regard
// to letter case gets " (2)", " (3)" ... before its extension.
class FileNameBook {
 public:
  std::string claim(const std::string& name);
  // Candidate names tried so far.
  size_t probes() const { return probes_; }

 private:
  absl::flat_hash_set<std::string> taken_;                 // case-folded
  absl::flat_hash_map<std::string, size_t> nextNumber_;  // case-folded name to its next number
  size_t probes_ = 0;
};

}  // namespace tessaly
