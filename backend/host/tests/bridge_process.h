#pragma once
// A running tessaly-bridge with pipes to its standard input and output.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::testing {

class BridgeProcess {
 public:
  // Starts the program built beside the tests with `workingDirectory` as its working directory.
  explicit BridgeProcess(const std::filesystem::path& workingDirectory);
  ~BridgeProcess();
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  void send(const std::string& line);  // adds the line end
  void closeInput();
  // The next whole answer line; nullopt at end of output. Throws when none comes in time.
  std::optional<std::string> readLine(std::chrono::seconds timeout = std::chrono::seconds(120));
  // Sends one request and reads the next answer (for tests that run one call at a time).
  nlohmann::json call(const nlohmann::json& request);
  // Waits for the program to end; its exit status, or 128 + signal when a signal ended it.
  // Throws when it does not end in time.
  int wait(std::chrono::seconds timeout = std::chrono::seconds(120));

 private:
  // Appends what the program wrote next to buffer_; false at end of output. Throws after deadline.
  bool readChunk(std::chrono::steady_clock::time_point deadline);

  // Process id and pipe ends on POSIX; handles on Windows.
  intptr_t process_ = -1;
  intptr_t input_ = -1;
  intptr_t output_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

}  // namespace tessaly::testing
