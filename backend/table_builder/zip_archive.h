#pragma once

#include <string>
#include <string_view>

// The bytes of the one file a zip archive holds, stored or deflated, its size and CRC checked.
// NANPA publishes its report as such an archive. Written over zlib here, not taken from a zip
// library, because the Windows build has zlib but no zip library, and because a truncated or
// foreign download must be refused with a text that names the file (LayoutError, reports.h).
std::string onlyFileInZip(std::string_view archive, std::string_view file);

// Whether the bytes begin as a zip archive does.
bool looksLikeZip(std::string_view bytes);
