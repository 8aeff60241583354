#pragma once
// The one place where a call (operation name + JSON argument) becomes a JSON result or
// one error text. No exception crosses it.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly {

class App;

struct CallOutcome {
  bool ok = false;
  nlohmann::json result;  // null for ClearCurrentData; unset when !ok
  std::string error;      // the backend's text exactly; set when !ok
};

class Dispatcher {
 public:
  explicit Dispatcher(App& app);
  ~Dispatcher();  // waits for the calls still under way

  // Runs the call on a thread of its own and hands the outcome to `done` on that thread.
  // `argument` is empty for operations without one.
  void call(std::string method, std::optional<nlohmann::json> argument,
            std::function<void(CallOutcome)> done);

  // The same, on the calling thread.
  CallOutcome callNow(const std::string& method, const std::optional<nlohmann::json>& argument);

 private:
  struct State;
  App& app_;
  State* state_;
};

}  // namespace tessaly
