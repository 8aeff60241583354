#pragma once
// Files for tests, in a fresh folder that is removed afterwards.
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly::testing {

// Paths from and to UTF-8 text: a plain std::string would be read in the ANSI code page on Windows.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Path(const std::filesystem::path& path);

// Whether something / a folder is at a path given as UTF-8 (or as a path).
inline bool pathExists(const std::filesystem::path& path) { return std::filesystem::exists(path); }
inline bool pathExists(const std::string& utf8) { return std::filesystem::exists(pathFromUtf8(utf8)); }
inline bool isFolder(const std::filesystem::path& path) { return std::filesystem::is_directory(path); }
inline bool isFolder(const std::string& utf8) { return std::filesystem::is_directory(pathFromUtf8(utf8)); }

// Makes a symlink at `link` to `target` (a folder's when `folder`); false when this system makes
// none: Windows asks for Developer Mode or administrator rights, and Wine makes none at all.
bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder = false);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to a file of that name in the folder and returns its full path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tessaly::testing
