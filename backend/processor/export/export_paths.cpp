#include "export_paths.h"

#include <cerrno>
#include <vector>

#include "platform.h"

namespace tessaly {

std::string systemError(std::string_view op, std::string_view path, int errnum) {
  std::string text;
  text.reserve(op.size() + path.size() + 48);
  text += op;
  text += ' ';
  text += path;
  text += ':';
  text += ' ';
  text += platform::errorText(errnum);
  return text;
}

std::string cleanPath(std::string_view path) {
  const size_t rootEnd = platform::rootLength(path);
  const char separator = platform::preferredSeparator();
  const bool rooted = rootEnd > 0;
  std::vector<std::string_view> parts;
  size_t dotdotFloor = 0;  // leading ".." of a relative path can not be resolved
  size_t pos = rootEnd;
  while (pos <= path.size()) {
    size_t end = pos;
    while (end < path.size() && !platform::isSeparator(path[end])) ++end;
    std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.size() > dotdotFloor) {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
        dotdotFloor = parts.size();
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  out.reserve(path.size());
  for (char c : path.substr(0, rootEnd)) out.push_back(platform::isSeparator(c) ? separator : c);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(separator);
    out.append(parts[i]);
  }
  if (out.empty()) out.push_back('.');
  return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string joined;
  joined.reserve(dir.size() + name.size() + 1);
  joined.append(dir);
  // A separator already there is not doubled: two at the front would name a network share.
  if (dir.empty() || !platform::isSeparator(dir.back())) joined.push_back(platform::preferredSeparator());
  joined.append(name);
  return cleanPath(joined);
}

std::string fileNameOf(const std::string& path) {
  size_t at = path.size();
  while (at > platform::rootLength(path) && !platform::isSeparator(path[at - 1])) --at;
  return path.substr(at);
}

MaybeError makeDirectories(const std::string& dir) {
  // A NUL would cut the name short and make some other folder.
  if (dir.find('\0') != std::string::npos) return systemError("mkdir", dir, EINVAL);
  const platform::PathKind kind = platform::pathKind(dir);
  if (kind == platform::PathKind::Directory) return std::nullopt;
  if (kind == platform::PathKind::Other) return systemError("mkdir", dir, ENOTDIR);
  // Make the parent first: the folder without its trailing separators, up to the last one.
  const size_t root = platform::rootLength(dir);
  size_t end = dir.size();
  while (end > root && platform::isSeparator(dir[end - 1])) --end;
  size_t cut = end;
  while (cut > root && !platform::isSeparator(dir[cut - 1])) --cut;
  while (cut > root && platform::isSeparator(dir[cut - 1])) --cut;
  if (cut > 0 && cut < end) {
    if (auto error = makeDirectories(dir.substr(0, cut))) return error;
  }
  if (const int errnum = platform::makeDirectory(dir.substr(0, end))) {
    // Someone else may have made it meanwhile, or the name ends in "." or "..".
    if (platform::pathKind(dir) == platform::PathKind::Directory) return std::nullopt;
    return systemError("mkdir", dir, errnum);
  }
  return std::nullopt;
}

}  // namespace tessaly
