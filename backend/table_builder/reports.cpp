/*
 * Turns the published numbering reports into plain records and holds the line, CSV and digit
 * helpers that go with them. Each reader cuts its text into rows, locates the needed columns by
 * header name, requires a report date, and checks a row's width before it indexes the cells. A
 * layout that does not fit raises LayoutError, so a caller gets a whole report or none. No state
 * is kept between calls, but the views made by split and lines point into the text they were
 * given, which must outlive them.
 */
#include "reports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "csv_reader.h"
#include "zip_archive.h"

namespace {

// The columns read, by their header names; any others are passed over.
enum NanpaColumn { kNanpaState, kNanpaCode, kNanpaCompany, kNanpaRateCenter, kNanpaUse };
// The names stand in the order of the enumerators above, because columnPositions returns positions
// in this order and the readers index them by enumerator. A column must be added at the same place
// in both; the same holds for the two pairs below.
constexpr std::array<std::string_view, 5> kNanpaColumns = {"State", "NPA-NXX", "Company", "RateCenter", "Use"};
constexpr std::string_view kNanpaDateCell = "File Updated ";

enum AreaCodeColumn { kAreaNpa, kAreaLocation, kAreaTimeZone };
constexpr std::array<std::string_view, 3> kAreaCodeColumns = {"NPA_ID", "LOCATION", "TIME_ZONE"};
constexpr std::string_view kAreaCodeDateCell = "File Date";

enum CnacColumn { kCnacNpa, kCnacNxx, kCnacPlace, kCnacProvince, kCnacCompany };
constexpr std::array<std::string_view, 5> kCnacColumns = {"NPA", "CO Code (NXX)", "Exchange Area", "Province",
                                                          "Company"};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// NANPA publishes Latin-1; the table is UTF-8.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Each Latin-1 byte from 0x80 up is the code point itself and takes two UTF-8 bytes:
            // 0xF1 (ñ) gives 0xC0 | 3 = 0xC3 and 0x80 | 0x31 = 0xB1.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}


// A header as the error texts quote it: a file of another kind may have no line ends at all.
template <typename Cells>
std::string joined(const Cells& cells) {
    constexpr std::size_t kMost = 200;
    std::string out;
    for (const auto& cell : cells) {
        if (!out.empty()) out += ", ";
        out += trim(cell);
        // Stopping here keeps a header of very many cells from being joined in full only to be cut
        // afterwards.
        if (out.size() > kMost) break;
    }
    if (out.size() <= kMost) return out;
    // The text is longer than kMost here, so out[cut] exists. Stepping back over continuation
    // bytes keeps a character whole: if a two-byte letter fills bytes 199 and 200, the cut moves
    // to 199 and the letter is dropped entirely.
    std::size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "…";
}

std::string unquoted(std::string_view text) {
    text = trim(text);
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one. The inner trim removes padding that stood inside the quotes.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = trim(text.substr(1, text.size() - 2));
    }
    return std::string(text);
}

// The position of each needed column in the header. A missing one is named with the file,
// since that is what the user can look at.
template <std::size_t N, typename Cells>
std::array<std::size_t, N> columnPositions(const Cells& header, const std::array<std::string_view, N>& names,
                                           std::string_view file, std::string_view what) {
    std::array<std::size_t, N> positions{};
    for (std::size_t n = 0; n < N; ++n) {
        std::size_t i = 0;
        while (i < header.size() && trim(header[i]) != names[n]) ++i;
        // Names must match exactly once padding is removed. Where a header repeats a name, the
        // first column with it is used.
        if (i == header.size()) {
            throw LayoutError(std::string(file) + "：不是" + std::string(what) + "，缺少列 \"" +
                              std::string(names[n]) + "\"（表头为 \"" + joined(header) + "\"）");
        }
        positions[n] = i;
    }
    return positions;
}

// The fewest cells a row needs for every position to be a valid index: positions 0, 1, 3 and 5
// give 6. Columns after the last needed one may therefore be absent from a row.
template <std::size_t N>
std::size_t widthOf(const std::array<std::size_t, N>& positions) {
    std::size_t width = 0;
    for (const auto p : positions) width = std::max(width, p + 1);
    return width;
}

// An empty text passes, so callers check the length as well.
bool isDigits(std::string_view text) {
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "05/10/2026" as "2026-05-10"; empty when it is not such a date.
std::string isoFromUs(std::string_view date) {
    // The length is tested first, which keeps the indexing and the substr calls in range. The ISO
    // order matters later: buildTable picks the newer of two reports by comparing these strings.
    if (date.size() != 10 || date[2] != '/' || date[5] != '/' || !isDigits(date.substr(0, 2)) ||
        !isDigits(date.substr(3, 2)) || !isDigits(date.substr(6))) {
        return {};
    }
    return std::string(date.substr(6)) + "-" + std::string(date.substr(0, 2)) + "-" + std::string(date.substr(3, 2));
}

bool isIsoDate(std::string_view date) {
    return date.size() == 10 && date[4] == '-' && date[7] == '-' && isDigits(date.substr(0, 4)) &&
           isDigits(date.substr(5, 2)) && isDigits(date.substr(8));
}

// "FILE 第 N 条记录：" for a CSV record wide enough for the columns read; a shorter one is refused.
std::string recordPlace(std::string_view file, std::size_t index, std::size_t cells, std::size_t width,
                        std::size_t headerCells) {
    // The index counts from zero and includes the header, so the number shown is that of the
    // record. It can differ from the line in an editor, since empty lines give no record and a
    // quoted field may span lines.
    std::string where = std::string(file) + " 第 " + std::to_string(index + 1) + " 条记录：";
    if (cells < width) {
        throw LayoutError(where + "应有 " + std::to_string(headerCells) + " 个字段，实际只有 " + std::to_string(cells) +
                          " 个");
    }
    return where;
}

}  // namespace

// There is always at least one cell, even for an empty line, and a separator at the end adds an
// empty last cell. readNanpaReport relies on this when it takes the first line without a test.
std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    while (true) {
        const auto end = line.find(separator, start);
        cells.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return cells;
        start = end + 1;
    }
}

// A text that ends in a line end yields one more, empty, line, which callers have to skip.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out = split(text, '\n');
    for (auto& line : out) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return out;
}

bool isThreeDigits(std::string_view text) {
    return text.size() == 3 && std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::isdigit(static_cast<unsigned char>(text[1])) &&
           std::isdigit(static_cast<unsigned char>(text[2]));
}

Report readNanpaReport(std::string_view latin1, std::string_view file) {
    // The lines, header and cells below are all views into this string, so it has to stay alive
    // and unchanged until the function returns.
    const std::string text = latin1ToUtf8(latin1);
    const auto all = lines(text);
    const auto header = split(all.front(), '\t');
    const auto at = columnPositions(header, kNanpaColumns, file, " NANPA 的已用号码段报告（制表符分隔）");
    const std::size_t width = widthOf(at);
    Report report;
    for (const auto cell : header) {
        // The date shares the header line with the column names, as in "File Updated 05/10/2026",
        // and may be in any cell. If several match, the last one counts.
        if (trim(cell).substr(0, kNanpaDateCell.size()) == kNanpaDateCell) {
            report.date = std::string(trim(trim(cell).substr(kNanpaDateCell.size())));
        }
    }
    // A missing date and a malformed one both leave isoDate empty and meet the same error.
    report.isoDate = isoFromUs(report.date);
    if (report.isoDate.empty()) {
        throw LayoutError(std::string(file) + "：表头中没有报告日期 \"File Updated MM/DD/YYYY\"（表头为 \"" +
                          joined(header) + "\"）");
    }
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (trim(all[i]).empty()) continue;
        const auto cells = split(all[i], '\t');
        const std::string where = std::string(file) + " 第 " + std::to_string(i + 1) + " 行：";
        if (cells.size() < width) {
            throw LayoutError(where + "应有至少 " + std::to_string(width) + " 个制表符分隔的字段，实际只有 " +
                              std::to_string(cells.size()) + " 个");
        }
        const std::string_view code = trim(cells[at[kNanpaCode]]);
        // The size is checked before code[3] and the substr calls, which need all seven
        // characters.
        if (code.size() != 7 || code[3] != '-' || !isThreeDigits(code.substr(0, 3)) ||
            !isThreeDigits(code.substr(4))) {
            throw LayoutError(where + "NPA-NXX 应形如 907-200，实际为 \"" + std::string(code) + "\"");
        }
        // The row is counted before the test below can skip it, so rows also covers codes without
        // a company or place.
        ++report.rows;
        Assignment assignment;
        assignment.npa = std::stoi(std::string(code.substr(0, 3)));
        assignment.nxx = std::stoi(std::string(code.substr(4)));
        assignment.state = std::string(trim(cells[at[kNanpaState]]));
        assignment.company = unquoted(cells[at[kNanpaCompany]]);
        assignment.place = std::string(trim(cells[at[kNanpaRateCenter]]));
        // An empty or unknown state does not drop the code here, because buildTable can take the
        // state from the geocoder instead.
        if (trim(cells[at[kNanpaUse]]) == "UA" || assignment.company.empty() || assignment.place.empty()) {
            continue;
        }
        report.assigned.push_back(std::move(assignment));
    }
    return report;
}

Report readCnacReport(std::string_view text, std::string_view file) {
    const auto records = parseCsvFile(text, file);
    // A named empty vector lets header be a plain reference in both cases. An empty file then
    // fails in columnPositions with the usual missing-column error.
    const std::vector<std::string> noHeader;
    const auto& header = records.empty() ? noHeader : records[0];
    const auto at = columnPositions(header, kCnacColumns, file, " CNAC 的号码状态报告（逗号分隔）");
    const std::size_t width = widthOf(at);
    // The second line holds only the report's date, in its last cell.
    bool dated = records.size() > 1 && !records[1].empty() && isIsoDate(trim(records[1].back()));
    // All cells before the last must be blank. Without this, an ordinary record that happens to
    // end in a date would be taken for the date line and its code lost.
    for (std::size_t i = 0; dated && i + 1 < records[1].size(); ++i) {
        dated = trim(records[1][i]).empty();
    }
    if (!dated) {
        throw LayoutError(std::string(file) + "：第二行应只有 CNAC 报告的日期（,,,,,,,,YYYY-MM-DD）");
    }
    Report report;
    report.date = std::string(trim(records[1].back()));
    report.isoDate = report.date;
    for (std::size_t i = 2; i < records.size(); ++i) {
        const auto& cells = records[i];
        // This call throws on a short record, so it has to come before any cell is read through
        // at.
        const std::string where = recordPlace(file, i, cells.size(), width, header.size());
        const std::string_view npa = trim(cells[at[kCnacNpa]]), nxx = trim(cells[at[kCnacNxx]]);
        if (!isThreeDigits(npa) || !isThreeDigits(nxx)) {
            throw LayoutError(where + "NPA 和 NXX 应为三位数字，实际为 \"" + std::string(npa) + "\" 和 \"" +
                              std::string(nxx) + "\"");
        }
        ++report.rows;
        Assignment assignment;
        assignment.npa = std::stoi(std::string(npa));
        assignment.nxx = std::stoi(std::string(nxx));
        assignment.place = std::string(trim(cells[at[kCnacPlace]]));
        assignment.state = std::string(trim(cells[at[kCnacProvince]]));
        assignment.company = unquoted(cells[at[kCnacCompany]]);
        // "-" stands in for an exchange area on a few codes; it names no place.
        if (assignment.place.empty() || assignment.place == "-" || assignment.state.empty() ||
            assignment.company.empty()) {
            continue;
        }
        report.assigned.push_back(std::move(assignment));
    }
    return report;
}

AreaCodeReport readAreaCodeReport(std::string_view text, std::string_view file) {
    const auto records = parseCsvFile(text, file);
    // The first line is only the date: "File Date,05/10/2026".
    AreaCodeReport report;
    if (!records.empty() && records[0].size() >= 2 && trim(records[0][0]) == kAreaCodeDateCell) {
        report.date = std::string(trim(records[0][1]));
        report.isoDate = isoFromUs(report.date);
    }
    // isoDate is still empty whether the date line is absent or its date is malformed, so one test
    // covers both.
    if (report.isoDate.empty()) {
        throw LayoutError(std::string(file) + "：第一行应为 NANPA 区号报告的日期（File Date,MM/DD/YYYY）");
    }
    const std::vector<std::string> noHeader;
    // The date line comes first in this report and the header second, the reverse of CNAC's order.
    // Data starts at the third record in both.
    const auto& header = records.size() > 1 ? records[1] : noHeader;
    const auto at = columnPositions(header, kAreaCodeColumns, file, " NANPA 的区号报告（npa_report.csv）");
    const std::size_t width = widthOf(at);
    for (std::size_t i = 2; i < records.size(); ++i) {
        const auto& cells = records[i];
        const std::string where = recordPlace(file, i, cells.size(), width, header.size());
        const std::string_view npa = trim(cells[at[kAreaNpa]]);
        if (!isThreeDigits(npa)) {
            throw LayoutError(where + "NPA_ID 应为三位数字，实际为 \"" + std::string(npa) + "\"");
        }
        report.codes.push_back(AreaCode{std::stoi(std::string(npa)), std::string(trim(cells[at[kAreaLocation]])),
                                        std::string(trim(cells[at[kAreaTimeZone]]))});
    }
    // Only this reader insists on at least one data record; the other two return a report with
    // nothing assigned.
    if (report.codes.empty()) throw LayoutError(std::string(file) + "：报告中没有区号");
    return report;
}

std::vector<std::vector<std::string>> parseCsv(std::string_view text) {
    // The program's own strict reader, so that the table is read here as the program reads it.
    tessaly::CsvReader reader(text, ',');
    std::vector<std::vector<std::string>> records;
    tessaly::CsvReader::Status status;
    // Each record is copied into strings of its own, so the result does not depend on the reader
    // once this function returns. An error at any point discards the records read before it.
    while ((status = reader.next()) == tessaly::CsvReader::Status::Record) {
        records.emplace_back(reader.fields().begin(), reader.fields().end());
    }
    if (status == tessaly::CsvReader::Status::Error) throw LayoutError("不是有效的 CSV（" + reader.error() + "）");
    return records;
}

std::vector<std::vector<std::string>> parseCsvFile(std::string_view text, std::string_view file) {
    try {
        return parseCsv(text);
    } catch (const LayoutError& error) {
        // Only LayoutError is caught and given the file's name; other exceptions pass through as
        // they are.
        throw LayoutError(std::string(file) + "：" + error.what());
    }
}

// Cells are joined as they are, without trimming, so a caller comparing the result with a fixed
// header also refuses reordered, extra or padded columns. No records give an empty string.
std::string headerOf(const std::vector<std::vector<std::string>>& records) {
    std::string header;
    if (!records.empty()) {
        for (const auto& cell : records[0]) header += (header.empty() ? "" : ",") + cell;
    }
    return header;
}

// The bytes decide, not the file's name, so a NANPA report is accepted both zipped and already
// unpacked.
std::string reportText(std::string_view bytes, std::string_view file) {
    if (!looksLikeZip(bytes)) return std::string(bytes);
    return onlyFileInZip(bytes, file);
}

std::string readSource(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Binary mode matters on Windows, where text mode would translate line ends and so damage a
    // zip archive. A path that cannot be opened gives a plain runtime_error, not a LayoutError, so
    // the two can be told apart.
    if (!file) throw std::runtime_error("无法读取 " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file && !file.eof()) throw std::runtime_error("无法读取 " + path);
    return reportText(bytes.str(), path);
}
