/*
 * Gives tests a throwaway working directory, whole-file reads and writes that throw on failure, a
 * check for a table folder beside the executable, and call results turned into JSON values by way
 * of their serialized text.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform.h"

namespace fs = std::filesystem;

namespace tessaly::testing {

ScopedWorkingDirectory::ScopedWorkingDirectory() : previous_(fs::current_path()) {
  fs::current_path(dir_.path());
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a failed return from throwing out of a destructor. dir_ is
  // destroyed after this body, so the process tries to leave the folder before that.
  fs::current_path(previous_, ignored);
}

void writeFile(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string dataBesideExecutable(const fs::path& executable) {
  fs::path data = executable.parent_path() / "data";
  std::error_code ec;
  if (!fs::exists(data, ec)) return {};
  return data.string() + " exists: the reference table beside the executable would win over the "
                         "test's own working directory; the build must not place it there";
}

fs::path currentExecutable() { return pathFromUtf8(platform::executablePath()); }

JsonOutcome readBack(const CallOutcome& outcome) {
  JsonOutcome out{outcome.ok, nullptr, outcome.error};
  if (!outcome.ok) return out;
  std::string text;
  {
    // The block ends the writer's life before text is parsed.
    JsonWriter writer(appendTo(text));
    writeJson(outcome.result, writer);
  }
  out.result = nlohmann::json::parse(text);
  return out;
}

}  // namespace tessaly::testing
