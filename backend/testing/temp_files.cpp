/*
 * Gives each test a fresh folder and a way to make symlinks, with names passed as UTF-8. The
 * constructor claims the folder, write() turns a UTF-8 name into a path inside it and hands the
 * full path back as UTF-8, and the destructor deletes everything. Failing to create or write
 * throws, while a failed symlink is only reported.
 */
#include "temp_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>
#include <random>
#include <stdexcept>

namespace tessaly::testing {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = base / ("tessaly-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) return;  // an existing one is someone else's
  }
  throw std::runtime_error("no fresh folder in " + base.string());
}

TempDir::~TempDir() {
  // With an error code remove_all does not throw for a file it cannot delete; an exception leaving
  // a destructor would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, std::string_view bytes) const {
  const auto file = path_ / pathFromUtf8(name);
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return utf8Path(file);
}

bool makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder) {
#ifdef _WIN32
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) return false;
  // Wine answers yes without making anything.
  const DWORD attributes = ::GetFileAttributesW(link.c_str());
  // The attributes are those of the link itself, so a missing target does not matter.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  std::error_code error;
  if (folder) std::filesystem::create_directory_symlink(target, link, error);
  else std::filesystem::create_symlink(target, link, error);
  return !error;
#endif
}

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tessaly::testing
