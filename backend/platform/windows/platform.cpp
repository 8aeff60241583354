#include "platform.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "windows_text.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace tessaly::platform {

int errnoFromSystem(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

std::string systemMessage(HRESULT result) {
  // Win32 codes wrapped in an HRESULT are looked up as themselves: not every system knows the wrapped form.
  const DWORD lookup = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<DWORD>(result);
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, lookup, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? narrow(std::wstring_view(buffer, n)) : std::string();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  char code[24];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return text.empty() ? std::string("error ") + code : text + " (" + code + ")";
}

std::string executablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }
char preferredSeparator() { return '\\'; }

size_t rootLength(std::string_view path) {
  const auto sep = [&](size_t i) { return i < path.size() && isSeparator(path[i]); };
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) {
    return sep(2) ? 3 : 2;  // "C:\" or the drive-relative "C:"
  }
  if (sep(0) && sep(1)) {  // "\\server\share\"
    size_t i = 2;
    for (int part = 0; part < 2; ++part) {
      while (i < path.size() && !isSeparator(path[i])) ++i;
      if (i < path.size()) ++i;
    }
    return i;
  }
  return sep(0) ? 1 : 0;
}

std::wstring extendedPath(std::wstring_view path, std::wstring_view currentFolder) {
  std::wstring text(path);
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  // Already in a form Windows takes literally ("\\?\", or a device "\\.\"); "" names nothing.
  if (text.empty() || text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
  const auto isDrive = [](std::wstring_view t) {
    return t.size() >= 2 && t[1] == L':' && ((t[0] | 0x20) >= L'a' && (t[0] | 0x20) <= L'z');
  };
  // The drive-relative "C:name" depends on a per-drive folder only Windows knows.
  if (isDrive(text) && (text.size() == 2 || text[2] != L'\\')) return text;

  std::wstring root, rest;  // root in its prefixed form, ending in a separator
  const auto split = [&](std::wstring_view absolute) {
    if (absolute.starts_with(L"\\\\")) {  // \\server\share\rest
      size_t server = absolute.find(L'\\', 2);
      size_t share = server == std::wstring_view::npos ? server : absolute.find(L'\\', server + 1);
      std::wstring_view head = absolute.substr(2, share == std::wstring_view::npos ? std::wstring_view::npos : share - 2);
      root = L"\\\\?\\UNC\\" + std::wstring(head) + L"\\";
      rest = share == std::wstring_view::npos ? L"" : std::wstring(absolute.substr(share + 1));
    } else {  // C:\rest
      root = L"\\\\?\\" + std::wstring(absolute.substr(0, 2)) + L"\\";
      rest = std::wstring(absolute.substr(std::min<size_t>(3, absolute.size())));
    }
  };
  if (text.starts_with(L"\\\\") || isDrive(text)) {
    split(text);
  } else {
    std::wstring current(currentFolder);
    for (wchar_t& c : current)
      if (c == L'/') c = L'\\';
    if (current.starts_with(L"\\\\?\\UNC\\")) current.erase(2, 6);
    else if (current.starts_with(L"\\\\?\\")) current.erase(0, 4);
    split(current);
    // "\name" is relative to the current folder's root only.
    if (text.starts_with(L"\\")) rest = text.substr(1);
    else rest += L"\\" + text;
  }
  std::vector<std::wstring> names;
  for (size_t at = 0; at <= rest.size();) {
    size_t end = rest.find(L'\\', at);
    if (end == std::wstring::npos) end = rest.size();
    std::wstring name = rest.substr(at, end - at);
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(std::move(name));
    }
    at = end + 1;
  }
  std::wstring out = root;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? L"\\" : L"") + names[i];
  return out;
}

std::wstring systemPath(std::string_view utf8) {
  const std::wstring path = wide(utf8);
  std::wstring current(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (n == 0) return path;
    if (n < current.size()) {
      current.resize(n);
      break;
    }
    current.resize(n);
  }
  return extendedPath(path, current);
}

PathKind pathKind(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Directory : PathKind::Other;
}

Result<bool> entryExists(const std::string& path) {
  if (::GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return Result<bool>::ok(true);
  const DWORD code = ::GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Result<bool>::ok(false);
  return Result<bool>::fail(path + ": " + errorText(errnoFromSystem(code)));
}

int makeDirectory(const std::string& path) {
  return ::CreateDirectoryW(systemPath(path).c_str(), nullptr) ? 0 : errnoFromSystem(::GetLastError());
}

int removeFile(const std::string& path) {
  return ::DeleteFileW(systemPath(path).c_str()) ? 0 : errnoFromSystem(::GetLastError());
}

int replaceFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : errnoFromSystem(::GetLastError());
}

std::string userDataFolder() {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder)) && folder) {
    path = narrow(folder) + "\\Tessaly";
  }
  ::CoTaskMemFree(folder);
  return path;
}

int OutputFile::finish() {
  if (handle_ == -1) return EBADF;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  const int flushed = ::FlushFileBuffers(file) ? 0 : errnoFromSystem(::GetLastError());
  const int closed = ::CloseHandle(file) ? 0 : errnoFromSystem(::GetLastError());
  return flushed ? flushed : closed;
}

OutputFile::~OutputFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));  // a close error is not reported
}

std::string errorText(int errnum) {
  // The C runtime has no words for the POSIX additions it numbers.
  if (errnum == ELOOP) return "Too many levels of symbolic links";
  return std::strerror(errnum);
}

namespace {

struct NameLook {
  bool exists = false;
  bool refused = false;
  BY_HANDLE_FILE_INFORMATION identity{};
};

// What the name itself is, links not followed: read without opening it for data, so a cloud
// placeholder is not fetched here.
NameLook lookAtName(const std::wstring& name) {
  NameLook look;
  HANDLE probe = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return look;
  look.exists = true;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (::GetFileInformationByHandleEx(probe, FileAttributeTagInfo, &tag, sizeof tag))
    look.refused = refusesOutput(tag.FileAttributes, tag.ReparseTag);
  if (!::GetFileInformationByHandle(probe, &look.identity)) look.exists = false;
  ::CloseHandle(probe);
  return look;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

int OutputFile::open(const std::string& path) {
  const std::wstring name = systemPath(path);
  const NameLook before = lookAtName(name);
  if (before.refused) return ELOOP;
  // Opened as a plain file, so that a cloud or deduplication filter serves it; the name is
  // looked at again below, in case a link took its place in between.
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // Windows says "access denied" for a folder and "path not found" under a file; name them as POSIX does.
    if (pathKind(path) == PathKind::Directory) return EISDIR;
    if (code == ERROR_PATH_NOT_FOUND) {
      for (size_t cut = path.size(); cut > rootLength(path); --cut) {
        if (isSeparator(path[cut - 1]) && pathKind(path.substr(0, cut - 1)) == PathKind::Other) return ENOTDIR;
      }
    }
    return errnoFromSystem(code);
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  BY_HANDLE_FILE_INFORMATION opened;
  if (!::GetFileInformationByHandle(file, &opened)) return errnoFromSystem(::GetLastError());
  const NameLook after = before.exists ? before : lookAtName(name);
  if (after.refused || !after.exists || !sameFile(after.identity, opened)) return ELOOP;
  return ::SetEndOfFile(file) ? 0 : errnoFromSystem(::GetLastError());
}

int OutputFile::write(const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
    DWORD done = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(handle_), data, chunk, &done, nullptr)) {
      return errnoFromSystem(::GetLastError());
    }
    data += done;
    size -= done;
  }
  return 0;
}

std::tm localTime(std::time_t moment) {
  std::tm local{};
  ::localtime_s(&local, &moment);
  return local;
}

// Text mode would turn each line end into CR LF. A closed pipe already fails the write here.
void setUpStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

unsigned usableCores() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? info.dwNumberOfProcessors : 1;
  }
  unsigned n = 0;
  for (; process; process &= process - 1) ++n;
  return n;
}

size_t pageSize() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

void* reserveMemory(size_t bytes) { return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_READWRITE); }

// Windows charges committed memory whether or not it is touched, so commit only as needed.
size_t commitMemory(void* base, size_t committed, size_t wanted, size_t reserved) {
  constexpr size_t kStep = size_t{64} << 10;
  size_t target = std::min(reserved, (wanted + kStep - 1) / kStep * kStep);
  if (target <= committed) return committed;
  if (!::VirtualAlloc(static_cast<char*>(base) + committed, target - committed, MEM_COMMIT, PAGE_READWRITE)) {
    return 0;
  }
  return target;
}

void releaseMemory(void* base, size_t) { ::VirtualFree(base, 0, MEM_RELEASE); }

// MEM_RESET keeps the pages committed but lets the system drop their contents instead of
// writing them to the paging file.
void discardMemory(void* base, size_t bytes) {
  if (bytes) ::VirtualAlloc(base, bytes, MEM_RESET, PAGE_READWRITE);
}

// Decommitted pages leave the working set at once; committed again, they read as zero.
bool returnPages(void* base, size_t bytes) {
  return ::VirtualFree(base, bytes, MEM_DECOMMIT) && ::VirtualAlloc(base, bytes, MEM_COMMIT, PAGE_READWRITE);
}

// Large pages need a privilege ordinary users lack.
void adviseHugePages(const void*, size_t) {}

}  // namespace tessaly::platform
