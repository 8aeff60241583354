/*
 * Loads the numbering administrators' two reports into Report objects. readSource returns the
 * bytes of a plain file or of the single file in a zip archive; readNanpaReport then converts them
 * to UTF-8 and splits them on tabs, while readCnacReport passes them through parseCsv. Both
 * readers compare the header with the expected columns first, because cells are picked by position
 * afterwards, and throw LayoutError at the first row that does not fit. Well-formed rows are all
 * counted, but only those that name a company and a place are kept, in file order.
 */
#include "reports.h"

#include <zip.h>

#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "csv_reader.h"

namespace {

// The order matters: readNanpaReport takes cells 0, 1, 3, 4 and 6 by number, so a change here has
// to be matched there.
constexpr std::array<std::string_view, 11> kNanpaColumns = {
    "State",         "NPA-NXX",        "OCN",         "Company",    "RateCenter", "EffectiveDate",
    "Use",           "AssignDate",     "Initial/Growth", "Pooled Code", "In Service"};
// Starts the header's twelfth cell, with the date after it. Because of the trailing space, a
// trimmed cell with no date fails the comparison.
constexpr std::string_view kNanpaDateCell = "File Updated ";

// readCnacReport takes cells 0, 1, 3, 4 and 5 by number, so they depend on this order.
constexpr std::array<std::string_view, 8> kCnacColumns = {
    "NPA", "CO Code (NXX)", "Status", "Exchange Area", "Province", "Company", "OCN", "Remarks"};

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
        // Where char is signed, bytes from 0x80 up are negative and would pass the ASCII test
        // below without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // A Latin-1 byte equals its code point, so two UTF-8 bytes are enough: 0xE9 gives 0xC0
            // | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// Empty cells are kept, so positions stay true to the columns. Even an empty line gives one cell,
// which is why callers may use front() and back() unchecked. The cells are views into the line.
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
        // Accepts Windows line ends as well; otherwise the last cell of each line would carry a
        // carriage return.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return out;
}

// Once this has passed, std::stoi on the same text can neither throw nor overflow.
bool isThreeDigits(std::string_view text) {
    return text.size() == 3 && std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::isdigit(static_cast<unsigned char>(text[1])) &&
           std::isdigit(static_cast<unsigned char>(text[2]));
}

// A template because it is given string views from the column lists and the tab-split header, but
// strings from CSV records.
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
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = trim(text.substr(1, text.size() - 2));
    }
    return std::string(text);
}

}  // namespace

Report readNanpaReport(std::string_view latin1) {
    // The lines, header and cells below are views into this string, so it has to outlive them;
    // whatever goes into the report is copied out.
    const std::string text = latin1ToUtf8(latin1);
    const auto all = lines(text);
    const auto header = split(all.front(), '\t');
    // The cell count is checked first, so that the loop below cannot index past the header's end.
    bool known = header.size() == kNanpaColumns.size() + 1 &&
                 trim(header.back()).substr(0, kNanpaDateCell.size()) == kNanpaDateCell;
    for (std::size_t i = 0; known && i < kNanpaColumns.size(); ++i) {
        known = trim(header[i]) == kNanpaColumns[i];
    }
    if (!known) {
        throw LayoutError("expected NANPA's report of utilised codes, a tab-separated header \"" +
                          joined(kNanpaColumns) + ", File Updated MM/DD/YYYY\", but found \"" +
                          joined(header) + "\"");
    }
    Report report;
    report.date = std::string(trim(header.back()).substr(kNanpaDateCell.size()));
    for (std::size_t i = 1; i < all.size(); ++i) {
        // Skips blank lines, including the empty one after a final newline. They still advance i,
        // so the line number in an error matches the file.
        if (trim(all[i]).empty()) continue;
        const auto cells = split(all[i], '\t');
        const std::string where = "NANPA report line " + std::to_string(i + 1) + ": ";
        // A row may have eleven cells or more, since the twelfth header cell holds the date and
        // not a column name.
        if (cells.size() < kNanpaColumns.size()) {
            throw LayoutError(where + "expected " + std::to_string(kNanpaColumns.size()) +
                              " tab-separated fields, but found " + std::to_string(cells.size()));
        }
        const std::string_view code = trim(cells[1]);
        // The length is tested first, which makes code[3] and the substrings valid: "907-200"
        // splits into "907" and "200".
        if (code.size() != 7 || code[3] != '-' || !isThreeDigits(code.substr(0, 3)) ||
            !isThreeDigits(code.substr(4))) {
            throw LayoutError(where + "expected an NPA-NXX such as 907-200, but found \"" +
                              std::string(code) + "\"");
        }
        ++report.rows;
        Assignment assignment;
        assignment.npa = std::stoi(std::string(code.substr(0, 3)));
        assignment.nxx = std::stoi(std::string(code.substr(4)));
        assignment.state = std::string(trim(cells[0]));
        assignment.company = unquoted(cells[3]);
        assignment.place = std::string(trim(cells[4]));
        // Such rows stay in the count but are not kept. An empty state does not drop a row here,
        // unlike in the CNAC report.
        if (trim(cells[6]) == "UA" || assignment.company.empty() || assignment.place.empty()) {
            continue;
        }
        report.assigned.push_back(std::move(assignment));
    }
    return report;
}

Report readCnacReport(std::string_view text) {
    const auto records = parseCsv(text);
    bool known = !records.empty() && records[0].size() == kCnacColumns.size();
    for (std::size_t i = 0; known && i < kCnacColumns.size(); ++i) {
        known = trim(records[0][i]) == kCnacColumns[i];
    }
    if (!known) {
        throw LayoutError("expected CNAC's CO code status, a comma-separated header \"" +
                          joined(kCnacColumns) + "\", but found \"" +
                          (records.empty() ? std::string() : joined(records[0])) + "\"");
    }
    // The second line holds only the report's date, in the last column.
    bool dated = records.size() > 1 && records[1].size() == kCnacColumns.size() &&
                 !trim(records[1].back()).empty();
    // Columns before the last must be blank, so a data row in second place is not mistaken for the
    // date.
    for (std::size_t i = 0; dated && i + 1 < kCnacColumns.size(); ++i) {
        dated = trim(records[1][i]).empty();
    }
    if (!dated) {
        throw LayoutError("expected CNAC's date alone on the second line (,,,,,,,YYYY-MM-DD)");
    }
    Report report;
    report.date = std::string(trim(records[1].back()));
    for (std::size_t i = 2; i < records.size(); ++i) {
        const auto& cells = records[i];
        // Counts CSV records from 1, header and date included, so the first data row is record 3.
        const std::string where = "CNAC report record " + std::to_string(i + 1) + ": ";
        // The count must match exactly here, whereas the NANPA reader accepts extra cells.
        if (cells.size() != kCnacColumns.size()) {
            throw LayoutError(where + "expected " + std::to_string(kCnacColumns.size()) +
                              " fields, but found " + std::to_string(cells.size()));
        }
        if (!isThreeDigits(trim(cells[0])) || !isThreeDigits(trim(cells[1]))) {
            throw LayoutError(where + "expected a three-digit NPA and NXX, but found \"" +
                              std::string(trim(cells[0])) + "\" and \"" +
                              std::string(trim(cells[1])) + "\"");
        }
        ++report.rows;
        Assignment assignment;
        assignment.npa = std::stoi(std::string(trim(cells[0])));
        assignment.nxx = std::stoi(std::string(trim(cells[1])));
        assignment.place = std::string(trim(cells[3]));
        assignment.state = std::string(trim(cells[4]));
        assignment.company = unquoted(cells[5]);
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
        // Copies the fields into strings, so the records remain usable after the reader is gone.
        records.emplace_back(reader.fields().begin(), reader.fields().end());
    }
    // The loop ends both at the end of the text and on an error. Without this check a malformed
    // file would pass for a shorter one.
    if (status == tessaly::CsvReader::Status::Error) throw LayoutError("not CSV: " + reader.error());
    return records;
}

std::string readSource(const std::string& path) {
    // Judged by the name alone and in lower case; "X.ZIP" would be read as plain bytes.
    const bool zipped = path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0;
    if (!zipped) {
        std::ifstream file(path, std::ios::binary);
        if (!file) throw std::runtime_error("cannot read " + path);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    int error = 0;
    // The archive is only read, so it is released with zip_discard, which writes nothing back.
    // unique_ptr does not call it for a null pointer.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(path.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive) throw std::runtime_error("cannot open the zip archive " + path);
    // With a single entry, index 0 below can only mean the report.
    if (zip_get_num_entries(archive.get(), 0) != 1) {
        throw LayoutError("expected " + path + " to hold exactly one file");
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip flags in valid which fields it filled in, so size may be used only when its flag is
    // set.
    if (zip_stat_index(archive.get(), 0, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw std::runtime_error("cannot read the file inside " + path);
    }
    // Declared after the archive and therefore closed before it.
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> inner(
        zip_fopen_index(archive.get(), 0, 0), &zip_fclose);
    std::string bytes(stat.size, '\0');
    // A read error (-1) and a short read both differ from the expected size, so a truncated report
    // is not returned.
    if (!inner || zip_fread(inner.get(), bytes.data(), stat.size) !=
                      static_cast<zip_int64_t>(stat.size)) {
        throw std::runtime_error("cannot read the file inside " + path);
    }
    return bytes;
}
