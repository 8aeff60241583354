#include "reports.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "csv_reader.h"

namespace {

// The columns read, by their header names; any others are passed over.
enum NanpaColumn { kNanpaState, kNanpaCode, kNanpaCompany, kNanpaRateCenter, kNanpaUse };
constexpr std::array<std::string_view, 5> kNanpaColumns = {"State", "NPA-NXX", "Company", "RateCenter", "Use"};
constexpr std::string_view kNanpaDateCell = "File Updated ";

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
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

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

template <typename Cells>
std::string joined(const Cells& cells) {
    std::string out;
    for (const auto& cell : cells) {
        if (!out.empty()) out += ", ";
        out += trim(cell);
    }
    return out;
}

std::string unquoted(std::string_view text) {
    text = trim(text);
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
        if (i == header.size()) {
            throw LayoutError(std::string(file) + ": expected " + std::string(what) + " with a column \"" +
                              std::string(names[n]) + "\", but the header is \"" + joined(header) + "\"");
        }
        positions[n] = i;
    }
    return positions;
}

template <std::size_t N>
std::size_t widthOf(const std::array<std::size_t, N>& positions) {
    std::size_t width = 0;
    for (const auto p : positions) width = std::max(width, p + 1);
    return width;
}

bool isDigits(std::string_view text) {
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "05/10/2026" as "2026-05-10"; empty when it is not such a date.
std::string isoFromUs(std::string_view date) {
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

}  // namespace

Report readNanpaReport(std::string_view latin1, std::string_view file) {
    const std::string text = latin1ToUtf8(latin1);
    const auto all = lines(text);
    const auto header = split(all.front(), '\t');
    const auto at = columnPositions(header, kNanpaColumns, file, "NANPA's tab-separated report of utilised codes");
    const std::size_t width = widthOf(at);
    Report report;
    for (const auto cell : header) {
        if (trim(cell).substr(0, kNanpaDateCell.size()) == kNanpaDateCell) {
            report.date = std::string(trim(trim(cell).substr(kNanpaDateCell.size())));
        }
    }
    report.isoDate = isoFromUs(report.date);
    if (report.isoDate.empty()) {
        throw LayoutError(std::string(file) + ": expected the header cell \"File Updated MM/DD/YYYY\", but the header is \"" +
                          joined(header) + "\"");
    }
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (trim(all[i]).empty()) continue;
        const auto cells = split(all[i], '\t');
        const std::string where = std::string(file) + " line " + std::to_string(i + 1) + ": ";
        if (cells.size() < width) {
            throw LayoutError(where + "expected " + std::to_string(width) + " or more tab-separated fields, but found " +
                              std::to_string(cells.size()));
        }
        const std::string_view code = trim(cells[at[kNanpaCode]]);
        if (code.size() != 7 || code[3] != '-' || !isThreeDigits(code.substr(0, 3)) ||
            !isThreeDigits(code.substr(4))) {
            throw LayoutError(where + "expected an NPA-NXX such as 907-200, but found \"" +
                              std::string(code) + "\"");
        }
        ++report.rows;
        Assignment assignment;
        assignment.npa = std::stoi(std::string(code.substr(0, 3)));
        assignment.nxx = std::stoi(std::string(code.substr(4)));
        assignment.state = std::string(trim(cells[at[kNanpaState]]));
        assignment.company = unquoted(cells[at[kNanpaCompany]]);
        assignment.place = std::string(trim(cells[at[kNanpaRateCenter]]));
        if (trim(cells[at[kNanpaUse]]) == "UA" || assignment.company.empty() || assignment.place.empty()) {
            continue;
        }
        report.assigned.push_back(std::move(assignment));
    }
    return report;
}

Report readCnacReport(std::string_view text, std::string_view file) {
    std::vector<std::vector<std::string>> records;
    try {
        records = parseCsv(text);
    } catch (const LayoutError& error) {
        throw LayoutError(std::string(file) + ": " + error.what());
    }
    const std::vector<std::string> noHeader;
    const auto& header = records.empty() ? noHeader : records[0];
    const auto at = columnPositions(header, kCnacColumns, file, "CNAC's comma-separated CO code status");
    const std::size_t width = widthOf(at);
    // The second line holds only the report's date, in its last cell.
    bool dated = records.size() > 1 && !records[1].empty() && isIsoDate(trim(records[1].back()));
    for (std::size_t i = 0; dated && i + 1 < records[1].size(); ++i) {
        dated = trim(records[1][i]).empty();
    }
    if (!dated) {
        throw LayoutError(std::string(file) + ": expected CNAC's date alone on the second line (,,,,,,,,YYYY-MM-DD)");
    }
    Report report;
    report.date = std::string(trim(records[1].back()));
    report.isoDate = report.date;
    for (std::size_t i = 2; i < records.size(); ++i) {
        const auto& cells = records[i];
        const std::string where = std::string(file) + " record " + std::to_string(i + 1) + ": ";
        if (cells.size() < width) {
            throw LayoutError(where + "expected " + std::to_string(header.size()) + " fields, but found " +
                              std::to_string(cells.size()));
        }
        const std::string_view npa = trim(cells[at[kCnacNpa]]), nxx = trim(cells[at[kCnacNxx]]);
        if (!isThreeDigits(npa) || !isThreeDigits(nxx)) {
            throw LayoutError(where + "expected a three-digit NPA and NXX, but found \"" + std::string(npa) +
                              "\" and \"" + std::string(nxx) + "\"");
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

std::vector<std::vector<std::string>> parseCsv(std::string_view text) {
    // The program's own strict reader, so that the table is read here as the program reads it.
    tessaly::CsvReader reader(text, ',');
    std::vector<std::vector<std::string>> records;
    tessaly::CsvReader::Status status;
    while ((status = reader.next()) == tessaly::CsvReader::Status::Record) {
        records.emplace_back(reader.fields().begin(), reader.fields().end());
    }
    if (status == tessaly::CsvReader::Status::Error) throw LayoutError("not CSV: " + reader.error());
    return records;
}

std::string readSource(const std::string& path) {
    const bool zipped = path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0;
    if (!zipped) {
        std::ifstream file(path, std::ios::binary);
        if (!file) throw std::runtime_error("cannot read " + path);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    int error = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(path.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive) throw std::runtime_error("cannot open the zip archive " + path);
    if (zip_get_num_entries(archive.get(), 0) != 1) {
        throw LayoutError("expected " + path + " to hold exactly one file");
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), 0, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw std::runtime_error("cannot read the file inside " + path);
    }
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> inner(
        zip_fopen_index(archive.get(), 0, 0), &zip_fclose);
    std::string bytes(stat.size, '\0');
    if (!inner || zip_fread(inner.get(), bytes.data(), stat.size) !=
                      static_cast<zip_int64_t>(stat.size)) {
        throw std::runtime_error("cannot read the file inside " + path);
    }
    return bytes;
}
