#pragma once
// Folder creation and path joining for export files.
#include <string>
#include <string_view>

#include "result.h"

namespace tessaly {

// "<op> <path>: <system message>", the form every file-system error of an export takes.
std::string systemError(std::string_view op, std::string_view path, int errnum);

// Lexical clean-up: doubled separators and "." steps dropped, ".." steps resolved
// (above the root they vanish; at the front of a relative path they stay).
// An empty result becomes ".".
std::string cleanPath(std::string_view path);

// The part of a path after its folder.
std::string fileNameOf(const std::string& path);

// dir and name with one separator between them, cleaned.
std::string joinPath(std::string_view dir, std::string_view name);

// Creates dir and every missing parent with the bits 0755 (less the umask).
// An existing folder is fine; anything else in the way is "mkdir <path>: Not a directory".
MaybeError makeDirectories(const std::string& dir);

}  // namespace tessaly
