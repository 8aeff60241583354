/*
 * Finds the sole entry of a zip archive by working backwards: the end record leads to the central
 * directory, that to the local header, and that to the data. Each offset is checked against the
 * part that must follow it before anything is read there, so the order of the checks matters. The
 * bytes are then copied or inflated, and returned only if their CRC matches the directory's. Every
 * refusal is a LayoutError that begins with the caller's file name.
 */
#include "zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <limits>

#include "reports.h"

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMostComment = 0xFFFF;

// Both bytes go through unsigned char, since a negative char would smear its sign over the result:
// 0x50 0x4B gives 0x4B50. The caller must make sure that at + 1 is inside.
std::uint32_t le16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

[[noreturn]] void refuse(std::string_view file, const std::string& what) {
    throw LayoutError(std::string(file) + "：" + what);
}

// The output buffer has exactly the declared size, so data that inflates to more or less fails the
// check below.
std::string inflated(std::string_view data, std::size_t size, std::string_view file) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits mean raw deflate, as zip stores it, without zlib's header and trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) refuse(file, "无法解压（内存不足）");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced != size) refuse(file, "zip 中的文件已损坏，无法解压");
    return out;
}

}  // namespace

bool looksLikeZip(std::string_view bytes) {
    return bytes.size() >= 4 && le32(bytes, 0) == kLocalHeader;
}

std::string onlyFileInZip(std::string_view archive, std::string_view file) {
    if (!looksLikeZip(archive)) refuse(file, "不是 zip 文件");
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment; a download cut
    // short has none.
    std::size_t end = std::string_view::npos;
    if (archive.size() >= kEndSize) {
        const std::size_t lowest = archive.size() > kEndSize + kMostComment ? archive.size() - kEndSize - kMostComment : 0;
        // The decrement sits in the test, so the body sees size - 22 first and lowest last: 78
        // down to 0 for 100 bytes. The comment length must reach the archive's end exactly, which
        // rules out a chance signature.
        for (std::size_t at = archive.size() - kEndSize + 1; at-- > lowest;) {
            if (le32(archive, at) == kEndOfDirectory && at + kEndSize + le16(archive, at + 20) == archive.size()) {
                end = at;
                break;
            }
        }
    }
    if (end == std::string_view::npos) refuse(file, "zip 文件不完整（可能没有下载完），请重新下载");
    const std::uint32_t entries = le16(archive, end + 10);
    const std::uint32_t directorySize = le32(archive, end + 12);
    const std::uint32_t directoryAt = le32(archive, end + 16);
    if (entries != 1) refuse(file, "zip 中应只有一个文件，实际有 " + std::to_string(entries) + " 个");
    // Testing directoryAt first keeps the subtraction from wrapping; 46 bytes cover every field
    // read below.
    if (directoryAt > end || directorySize > end - directoryAt || directorySize < 46 ||
        le32(archive, directoryAt) != kCentralHeader) {
        refuse(file, "zip 文件不完整或已损坏，请重新下载");
    }
    const std::uint32_t method = le16(archive, directoryAt + 10);
    const std::uint32_t crc = le32(archive, directoryAt + 16);
    const std::uint32_t packed = le32(archive, directoryAt + 20);
    const std::uint32_t size = le32(archive, directoryAt + 24);
    const std::uint32_t localAt = le32(archive, directoryAt + 42);
    if (packed == std::numeric_limits<std::uint32_t>::max() || size == std::numeric_limits<std::uint32_t>::max()) {
        refuse(file, "不支持 4 GB 以上的 zip（ZIP64）");
    }
    if (localAt > directoryAt || directoryAt - localAt < 30 || le32(archive, localAt) != kLocalHeader) {
        refuse(file, "zip 文件不完整或已损坏，请重新下载");
    }
    // The name and extra lengths come from the local header, as its extra field may differ from
    // the directory's. With localAt 0 and lengths 10 and 0, data starts at 40.
    const std::size_t dataAt = std::size_t{localAt} + 30 + le16(archive, localAt + 26) + le16(archive, localAt + 28);
    if (dataAt > directoryAt || packed > directoryAt - dataAt) refuse(file, "zip 文件不完整或已损坏，请重新下载");
    const std::string_view data = archive.substr(dataAt, packed);
    std::string bytes;
    if (method == 0) {
        if (packed != size) refuse(file, "zip 文件已损坏");
        bytes.assign(data);
    } else if (method == 8) {
        bytes = inflated(data, size, file);
    } else {
        refuse(file, "zip 中的文件使用了不支持的压缩方式（" + std::to_string(method) + "）");
    }
    const auto sum = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                           static_cast<uInt>(bytes.size()));
    if (sum != crc) refuse(file, "zip 中的文件已损坏（校验和不符），请重新下载");
    return bytes;
}
