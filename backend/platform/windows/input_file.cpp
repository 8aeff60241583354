#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "windows_text.h"

namespace tessaly {
namespace {

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

std::string systemText(DWORD code) { return platform::errorText(platform::errnoFromSystem(code)); }

}  // namespace

InputFile::~InputFile() {
  if (mapping_) ::UnmapViewOfFile(mapping_);
  if (handle_) ::CloseHandle(static_cast<HANDLE>(handle_));
}

Result<size_t> InputFile::readAt(size_t offset, char* into, size_t n) const {
  if (!handle_) return copyOut(offset, into, n);  // read whole at open
  size_t got = 0;
  while (got < n) {
    // The offset travels with each read, so two threads never share a file position.
    OVERLAPPED at{};
    const uint64_t from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - got, DWORD{1} << 30));
    DWORD r = 0;
    if (!::ReadFile(static_cast<HANDLE>(handle_), into + got, ask, &r, &at)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return Result<size_t>::fail(systemText(code));
    }
    if (r == 0) break;
    got += r;
  }
  return Result<size_t>::ok(got);
}

// Windows refuses to cut short a file that is mapped, so a mapping never loses its pages.
bool InputFile::truncatedWhileRead() const { return false; }

Result<std::unique_ptr<InputFile>> InputFile::open(const std::string& path) {
  using R = Result<std::unique_ptr<InputFile>>;
  // A NUL would cut the name short and open some other file than the one named.
  if (path.find('\0') != std::string::npos) return R::fail("open " + path + ": " + platform::errorText(EINVAL));
  const std::wstring name = platform::systemPath(path);
  // A folder opens on POSIX and fails when read; the same error here.
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return R::fail("read " + path + ": " + platform::errorText(EISDIR));
  }
  Handle file{::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) return R::fail("open " + path + ": " + systemText(::GetLastError()));
  // A pipe or a device (NUL, CON, COM1) may never end or never answer: only disk files are read.
  if (::GetFileType(file.h) != FILE_TYPE_DISK) return R::fail("read " + path + ": " + platform::errorText(EINVAL));

  std::unique_ptr<InputFile> input(new InputFile());
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file.h, &info)) {
    input->stamp_ = {(uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                     static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                          info.ftLastWriteTime.dwLowDateTime),
                     info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  }
  LARGE_INTEGER size{};
  if (::GetFileType(file.h) == FILE_TYPE_DISK && ::GetFileSizeEx(file.h, &size) && size.QuadPart > 0) {
    Handle section{::CreateFileMappingW(file.h, nullptr, PAGE_READONLY, 0, 0, nullptr)};
    void* view = section.h ? ::MapViewOfFile(section.h, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (view) {
      input->mapping_ = view;
      input->mappedSize_ = static_cast<size_t>(size.QuadPart);
      input->data_ = std::string_view(static_cast<const char*>(view), input->mappedSize_);
      input->handle_ = file.h;
      file.h = nullptr;
      return R::ok(std::move(input));
    }
  }
  // Not mappable (an empty file): read it whole.
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.h, buffer, sizeof buffer, &n, nullptr)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE) break;  // the writer closed its end
      return R::fail("read " + path + ": " + systemText(code));
    }
    if (n == 0) break;
    input->copy_.append(buffer, n);
  }
  input->data_ = input->copy_;
  return R::ok(std::move(input));
}

}  // namespace tessaly
