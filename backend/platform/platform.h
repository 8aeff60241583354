#pragma once
// The one place where the engine meets the operating system: paths, text for the system's
// wide-character calls, folders, files written, and memory. posix/ and windows/ implement it;
// InputFile (input_file.h) maps files the same way. Failures are errno values, so every
// error text reads alike on each system.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "result.h"

namespace tessaly::platform {

// Full path of the running program in UTF-8, "" when the system cannot tell.
std::string executablePath();

// Path syntax: which characters separate steps, which one new paths use, and how many
// leading characters name the root ("/" here; "C:\", "\\server\share\" on Windows).
bool isSeparator(char c);
char preferredSeparator();
size_t rootLength(std::string_view path);

// UTF-8 <-> UTF-16 for the system's wide calls. Broken sequences become U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

enum class PathKind { Missing, Directory, Other };
// What is at path (links followed); Missing also when it cannot be looked at.
PathKind pathKind(const std::string& path);
// Whether anything is at path, a dangling link too; the system's text when that cannot be
// told (a folder on the way that may not be looked into).
Result<bool> entryExists(const std::string& path);
// Makes one folder (the parent must exist); 0 or an errno value.
int makeDirectory(const std::string& path);

// Deletes a file; 0 or an errno value.
int removeFile(const std::string& path);
// Puts a file in the place of another in one step, so that a reader finds the old file or the
// new one, never a part; 0 or an errno value.
int replaceFile(const std::string& from, const std::string& to);
// The folder of the user's own data of this program: $XDG_DATA_HOME/tessaly (by default
// ~/.local/share/tessaly), %LOCALAPPDATA%\Tessaly on Windows; "" when the system cannot say.
// Not made here.
std::string userDataFolder();

// The text of an errno value, worded as Linux words it.
std::string errorText(int errnum);

// A file created or truncated for writing. A symlink (on Windows a reparse point that
// redirects the name: link, junction, mount point) under the name is refused with ELOOP, not
// followed: it would send the bytes outside the chosen folder.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // 0 or an errno value.
  int open(const std::string& path);
  // Writes all of [data, data + size); 0 or an errno value (bytes taken before it stay).
  int write(const char* data, size_t size);
  // Waits until the bytes are on the disk and closes the file; 0 or an errno value.
  int finish();

 private:
  intptr_t handle_ = -1;
};

// The local clock's calendar fields for a moment.
std::tm localTime(std::time_t moment);

// For a program that talks over its standard streams: bytes pass unchanged, and a reader that
// goes away shows up as a write error instead of ending the process.
void setUpStandardStreams();

// Processors this process may run on now (its affinity, so `taskset` and job limits count),
// at least 1.
unsigned usableCores();

size_t pageSize();
// Address space for `bytes` that reads as zero; nullptr when none is left. Before use, a
// range must be committed; only written pages become resident.
void* reserveMemory(size_t bytes);
// Makes [base, base + wanted) usable, given [base, base + committed) already is; answers the
// new committed size (at least `wanted`, at most `reserved`), or 0 when the system refuses.
size_t commitMemory(void* base, size_t committed, size_t wanted, size_t reserved);
void releaseMemory(void* base, size_t bytes);
// Tells the system that the first `bytes` of a committed range hold nothing of value: it may
// take their pages back, while the range stays usable and a written page stays ours.
void discardMemory(void* base, size_t bytes);
// Gives the pages of [base, base + bytes), whole pages of a committed range, back to the
// system now; they read as zero when touched again. Answers false when the range is left
// uncommitted and must be committed again before use.
bool returnPages(void* base, size_t bytes);
// A hint that a large, long-lived range should sit in huge pages where the system has them.
void adviseHugePages(const void* data, size_t bytes);

}  // namespace tessaly::platform
