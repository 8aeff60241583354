// tessaly-bridge: drives the backend without a window, one JSON request per line on
// standard input, one JSON answer per line on standard output (see README).
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app.h"
#include "dispatcher.h"
#include "platform.h"
#include "records.h"

namespace {

using nlohmann::json;
using tessaly::dumpJson;

// Answers come from many threads; each is written and flushed whole under this lock.
std::mutex outputMu;

// The result is printed straight from its record to the output: an answer can hold hundreds
// of megabytes (the preview of one huge cell), and its text held whole would cost as much again.
void answer(const json& id, const tessaly::CallOutcome& outcome) {
  const std::string idText = dumpJson(id);
  std::lock_guard lock(outputMu);
  {
    tessaly::JsonWriter out(tessaly::writeTo(stdout));
    out.beginObject();
    out.key("id"), out.literal(idText);
    if (outcome.ok)
      out.key("result"), tessaly::writeJson(outcome.result, out);
    else
      out.key("error"), out.text(outcome.error);
    out.endObject();
  }
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void refuse(const json& id, const std::string& text) {
  tessaly::CallOutcome outcome;
  outcome.error = text;
  answer(id, outcome);
}

bool blank(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Starts the call a line asks for, or answers at once why it cannot.
void handle(tessaly::Dispatcher& dispatcher, const std::string& line) {
  json request;
  switch (tessaly::parseJson(line, request)) {
    case tessaly::JsonParse::Ok:
      break;
    case tessaly::JsonParse::NotJson:
      return refuse(nullptr, "request is not JSON");
    case tessaly::JsonParse::TooDeep:
      return refuse(nullptr, "request nests deeper than " + std::to_string(tessaly::kMaxJsonDepth) + " levels");
  }
  if (!request.is_object()) return refuse(nullptr, "request is not a JSON object");
  auto method = request.find("method");
  if (method == request.end() || !method->is_string())
    return refuse(nullptr, "request has no method");
  json id = request.contains("id") ? request["id"] : json(nullptr);

  std::optional<json> argument;
  auto args = request.find("args");
  if (args != request.end() && !args->is_null()) {
    if (!args->is_array()) return refuse(id, "args must be an array");
    if (args->size() > 1) return refuse(id, "args holds more than one argument");
    if (args->size() == 1) argument = (*args)[0];
  }
  dispatcher.call(method->get<std::string>(), std::move(argument),
                  [id](tessaly::CallOutcome outcome) { answer(id, outcome); });
}

}  // namespace

int main() {
  // A reader that goes away must not kill calls still writing files.
  tessaly::platform::setUpStandardStreams();
  std::ios::sync_with_stdio(false);

  auto app = tessaly::NewApp();  // no startup(): no dialogs, they answer like a cancel
  {
    tessaly::Dispatcher dispatcher(*app);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (blank(line)) continue;
      try {
        handle(dispatcher, line);
      } catch (const std::exception& e) {
        refuse(nullptr, std::string("request failed: ") + e.what());
      }
    }
  }  // waits for the calls under way
  return 0;
}
