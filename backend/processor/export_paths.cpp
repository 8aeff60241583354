#include "export_paths.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tessaly {

std::string systemError(std::string_view op, std::string_view path, int errnum) {
  std::string text;
  text.reserve(op.size() + path.size() + 48);
  text += op;
  text += ' ';
  text += path;
  text += ':';
  text += ' ';
  text += std::strerror(errnum);
  return text;
}

std::string cleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  size_t dotdotFloor = 0;  // leading ".." of a relative path can not be resolved
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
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
  if (rooted) out.push_back('/');
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(parts[i]);
  }
  if (out.empty()) out.push_back('.');
  return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string joined;
  joined.reserve(dir.size() + name.size() + 1);
  joined.append(dir).append("/").append(name);
  return cleanPath(joined);
}

MaybeError makeDirectories(const std::string& dir) {
  // A NUL would cut the name short and make some other folder.
  if (dir.find('\0') != std::string::npos) return systemError("mkdir", dir, EINVAL);
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return systemError("mkdir", dir, ENOTDIR);
  }
  // Make the parent first: the folder without its trailing separators, up to the last one.
  size_t end = dir.size();
  while (end > 0 && dir[end - 1] == '/') --end;
  size_t cut = end;
  while (cut > 0 && dir[cut - 1] != '/') --cut;
  while (cut > 0 && dir[cut - 1] == '/') --cut;
  if (cut > 0) {
    if (auto error = makeDirectories(dir.substr(0, cut))) return error;
  }
  if (::mkdir(dir.c_str(), 0755) != 0) {
    const int errnum = errno;
    // Someone else may have made it meanwhile, or the name ends in "." or "..".
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    return systemError("mkdir", dir, errnum);
  }
  return std::nullopt;
}

}  // namespace tessaly
