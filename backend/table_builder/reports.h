#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A source whose layout the generator does not know, or a damaged one. The text names the
// file and says what was expected, so that a download lacking a column stops the build of the table instead of
// filling it with shifted or empty fields.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One code that an administrator's report names with a company and a place.
struct Assignment {
    int npa = 0;
    int nxx = 0;
    std::string state;    // as published: a state, territory or province code (NANPA also "NN")
    std::string place;    // NANPA's rate center or CNAC's exchange area, padding removed
    std::string company;  // padding and quotes removed
};

inline constexpr const char* kNanpaFile = "CoCodeAssignment_Utilized_AllStates_Public.zip";
inline constexpr const char* kCnacFile = "COCodeStatus_ALL.csv";
inline constexpr const char* kAreaCodeFile = "npa_report.csv";

struct Report {
    std::string date;                  // as the report gives it
    std::string isoDate;               // the same date as YYYY-MM-DD
    long rows = 0;                     // codes listed, named or not
    std::vector<Assignment> assigned;  // the codes named with a company and a place
};

// NANPA's utilised-codes report (the text inside CoCodeAssignment_Utilized_AllStates_Public.zip).
// Codes marked unavailable (Use UA: N11 codes, directory assistance) are not named. Columns
// are found by their header names, so added or reordered ones do no harm; `file` names the
// source in errors.
Report readNanpaReport(std::string_view text, std::string_view file = kNanpaFile);

// CNAC's status of all Canadian codes (COCodeStatus_ALL.csv), with or without the Pooled
// column of 2026. A code is named when it has a company, an exchange area and a province.
Report readCnacReport(std::string_view text, std::string_view file = kCnacFile);

// One area code of NANPA's area-code report.
struct AreaCode {
    int npa = 0;
    std::string location;  // a state code, or a province's name in capitals
    std::string timeZone;  // the report's letters as published (E, CM, "(UTC-10)", …)
};

struct AreaCodeReport {
    std::string date;     // as the report gives it
    std::string isoDate;  // YYYY-MM-DD
    std::vector<AreaCode> codes;
};

// NANPA's area-code report (npa_report.csv): its date line, then the columns NPA_ID, LOCATION
// and TIME_ZONE, found by their header names.
AreaCodeReport readAreaCodeReport(std::string_view text, std::string_view file = kAreaCodeFile);

// The cells of a line cut at every `separator` (a line without one is one cell).
std::vector<std::string_view> split(std::string_view line, char separator);

// The lines of a text, without their "\n" or "\r\n" ends.
std::vector<std::string_view> lines(std::string_view text);

// Three ASCII digits: an NPA or NXX code.
bool isThreeDigits(std::string_view text);

// Records of RFC 4180 CSV text, "\r\n" or "\n" line ends; empty lines give no record.
std::vector<std::vector<std::string>> parseCsv(std::string_view text);

// The same, its errors naming the file.
std::vector<std::vector<std::string>> parseCsvFile(std::string_view text, std::string_view file);

// The first record's cells joined by commas: how the program's own files are told by their header.
std::string headerOf(const std::vector<std::vector<std::string>>& records);

// A report's text from the bytes of its file: of a zip archive, the one file it holds.
std::string reportText(std::string_view bytes, std::string_view file);

// The bytes of a file as reportText gives them.
std::string readSource(const std::string& path);
