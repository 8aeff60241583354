#pragma once
// Shared by the Windows side of the platform layer: wide paths and errno values.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform.h"

namespace tessaly::platform {

// The system's wide form of a UTF-8 text; narrow file calls would read it in the ANSI code page.
inline std::wstring wide(std::string_view utf8) {
  const std::u16string text = utf16FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

inline std::string narrow(std::wstring_view text) {
  return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// The name a file call is given for a UTF-8 path: an absolute path in its "\\?\" form
// ("\\?\UNC\" for a share), so that Windows keeps names with trailing blanks and dots and
// paths longer than MAX_PATH, as POSIX does. A relative path is taken from the current
// folder; "." and ".." are resolved here, as the prefix turns Windows' own resolving off.
std::wstring systemPath(std::string_view utf8);
// The same for a wide path, against the given current folder (an absolute path).
std::wstring extendedPath(std::wstring_view path, std::wstring_view currentFolder);

// The errno value whose text describes a system error code, so messages read as on POSIX.
int errnoFromSystem(DWORD code);

// The system's own words for a failure (an HRESULT; a GetLastError code through
// HRESULT_FROM_WIN32), with the code for a report: "Access is denied (0x80070005)", or
// "error 0x…" where the system has no words for it.
std::string systemMessage(HRESULT result);
inline std::string lastErrorMessage() { return systemMessage(HRESULT_FROM_WIN32(::GetLastError())); }

// Whether an existing file with these attributes and reparse tag may take an export. Only a
// reparse point that sends the name elsewhere (symbolic link, junction, mount point) is
// refused; cloud placeholders (OneDrive), deduplicated and compressed files are plain files
// behind a filter and are opened as such.
inline bool refusesOutput(DWORD attributes, DWORD reparseTag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparseTag);
}

}  // namespace tessaly::platform
