/*
 * Cuts the byte stream that readChunk gathers into whole lines and pairs one request with one
 * answer, the same way on every platform; bytes after a line end stay in buffer_ for the next
 * readLine.
 */
#include "bridge_process.h"

#include <stdexcept>

namespace tessaly::testing {

std::optional<std::string> BridgeProcess::readLine(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (!readChunk(deadline)) {
      // Output may end only between lines; a rest without its line end is an error, not a last
      // answer.
      if (!buffer_.empty()) throw std::runtime_error("tessaly-bridge ended in the middle of a line: " + buffer_);
      return std::nullopt;
    }
  }
}

nlohmann::json BridgeProcess::call(const nlohmann::json& request) {
  send(request.dump());
  auto line = readLine();
  if (!line) throw std::runtime_error("tessaly-bridge closed its output");
  return nlohmann::json::parse(*line);
}

}  // namespace tessaly::testing
