#pragma once
// Shared by the App, dispatcher and bridge tests: scratch folders, files, and a reference
// table that differs from the built-in sample so a test can tell which one was read.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatcher.h"
#include "temp_files.h"  // TempDir, shared with the engine's tests

namespace tessaly::testing {

// 415-555 exists only here, not in the built-in sample; its carrier holds a comma.
inline constexpr const char* kReferenceTable =
    "npa,nxx,state,city,carrier\n"
    "202,302,DC,WASHINGTON,Carrier DC\n"
    "213,555,CA,LOS ANGELES,Carrier CA\n"
    "415,555,CA,SAN FRANCISCO,\"Bay, Carrier\"\n";

// Six rows against kReferenceTable: matched 202-302 (twice, the second a repeat of the first),
// 415-555 and 213-555; unknown 212-555; one invalid.
inline constexpr const char* kInputCsv =
    "name,phone\n"
    "Alice,(202) 302-1234\n"
    "Bob,415-555-0001\n"
    "Carol,+1 213 555 0000\n"
    "Dan,12345\n"
    "Erin,212-555-0100\n"
    "Alice again,202.302.1234\n";

// Where the working-directory search finds the table.
inline constexpr const char* kTableRelativePath = "data/api-interface-database-sample.csv";

// Makes a fresh TempDir the working directory, and puts the old one back afterwards.
class ScopedWorkingDirectory {
 public:
  ScopedWorkingDirectory();
  ~ScopedWorkingDirectory();
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  std::filesystem::path previous_;
  TempDir dir_;
};

void writeFile(const std::filesystem::path& path, const std::string& text);  // makes parents
std::string readFile(const std::filesystem::path& path);
inline std::string readFile(const std::string& utf8) { return readFile(pathFromUtf8(utf8)); }

// Empty when there is no `data` folder beside the given executable; otherwise a message
// saying why the tests cannot steer the table through the working directory.
std::string dataBesideExecutable(const std::filesystem::path& executable);
std::filesystem::path currentExecutable();

// A call's outcome with its result read back from the JSON text the bridge and the page get.
struct JsonOutcome {
  bool ok = false;
  nlohmann::json result;
  std::string error;
};
JsonOutcome readBack(const CallOutcome& outcome);
inline nlohmann::json resultJson(const CallOutcome& outcome) { return readBack(outcome).result; }

}  // namespace tessaly::testing
