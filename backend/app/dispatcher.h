#pragma once
// The one place where a call (operation name + JSON argument) becomes a JSON result or
// one error text. No exception crosses it.
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "records.h"

namespace tessaly {

class App;

// What a call gives back: nothing (ClearCurrentData), a path (the Select… operations) or a
// response or record, kept as the record so that its JSON is written straight from it.
using CallResult = std::variant<std::nullptr_t, std::string, ProcessResponse, ExportResponse, ExistingFiles,
                                DatabaseInfo, ReferenceUpdateResponse, LocalTimes>;

struct CallOutcome {
  bool ok = false;
  CallResult result;  // null for ClearCurrentData; unset when !ok
  std::string error;  // the backend's text exactly; set when !ok
};

void writeJson(const CallResult&, JsonWriter&);

// Calls that run at once at most; a run, an export and a clear still overlap. Further calls
// wait for one of them to finish (a thread per call let a flood of calls exhaust the process).
inline constexpr size_t kMaxConcurrentCalls = 32;

class Dispatcher {
 public:
  explicit Dispatcher(App& app);
  ~Dispatcher();  // waits for the calls still under way or waiting

  // Runs the call on a worker thread (never the caller's) and hands the outcome to `done`
  // on that thread. `argument` is empty for operations without one.
  void call(std::string method, std::optional<nlohmann::json> argument,
            std::function<void(CallOutcome)> done);

  // The same, on the calling thread.
  CallOutcome callNow(const std::string& method, const std::optional<nlohmann::json>& argument);

 private:
  struct State;
  void work(std::list<std::thread>::iterator self);
  App& app_;
  State* state_;
};

}  // namespace tessaly
