/*
 * Turns an operation's name and JSON argument into a call on App, and its answer or failure into a
 * CallOutcome. callNow does this on the calling thread; call queues a Job for worker threads,
 * started on demand, that take jobs in order of arrival until the queue is empty. Workers run the
 * operation and its handler without holding the State mutex, so a handler may start further calls.
 * A worker cannot join itself, so it leaves its thread in finished for the next call or the
 * destructor to join.
 */
#include "dispatcher.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "app.h"
#include "failure_text.h"
#include "records.h"

namespace tessaly {

namespace {

using nlohmann::json;
using Argument = std::optional<json>;

CallOutcome success(CallResult value) {
  CallOutcome out;
  out.ok = true;
  out.result = std::move(value);
  return out;
}

CallOutcome failure(std::string text) {
  CallOutcome out;
  out.error = std::move(text);
  return out;
}

template <class T>
CallOutcome fromResult(Result<T> r) {
  if (!r) return failure(std::move(r.error));
  return success(std::move(*r.value));
}

CallOutcome fromText(Result<std::string> r) {
  if (!r) return failure(std::move(r.error));
  return success(std::move(*r.value));
}

CallOutcome noArgument(App& app, const std::string& method, const Argument& argument) {
  // Only an empty optional means no argument; a JSON null that was passed in is refused like any
  // other value.
  if (argument) return failure(method + " takes no argument");
  if (method == "SelectInputFile") return fromText(app.SelectInputFile());
  if (method == "SelectOutputDirectory") return fromText(app.SelectOutputDirectory());
  if (method == "OpenExportFolder") return fromText(app.OpenExportFolder());
  if (method == "GetDatabaseInfo") return fromResult(app.GetDatabaseInfo());
  if (method == "UseBundledReferenceData") return fromResult(app.UseBundledReferenceData());
  // Whatever name is left is taken for ClearCurrentData, so a name added to the list in dispatch
  // needs its own branch above, or calling it would clear the results.
  if (auto error = app.ClearCurrentData()) return failure(std::move(*error));
  return success(nullptr);
}

CallOutcome processNumbers(App& app, const Argument& argument) {
  if (!argument) return failure("ProcessNumbers expects one argument, a ProcessRequest");
  auto request = processRequestFromJson(*argument);
  // Errors in the request get the operation's name in front; those of the operation itself pass
  // through unchanged.
  if (!request) return failure("ProcessNumbers: " + request.error);
  return fromResult(app.ProcessNumbers(*request.value));
}

CallOutcome exportNumbers(App& app, const Argument& argument) {
  if (!argument) return failure("ExportNumbers expects one argument, an ExportRequest");
  auto request = exportRequestFromJson(*argument);
  if (!request) return failure("ExportNumbers: " + request.error);
  return fromResult(app.ExportNumbers(*request.value));
}

CallOutcome existingExportFiles(App& app, const Argument& argument) {
  if (!argument) return failure("ExistingExportFiles expects one argument, an ExportRequest");
  auto request = exportRequestFromJson(*argument);
  if (!request) return failure("ExistingExportFiles: " + request.error);
  return fromResult(app.ExistingExportFiles(*request.value));
}

CallOutcome selectReferenceReport(App& app, const Argument& argument) {
  // The type is tested here because get<std::string> throws on a value that is not a string.
  if (!argument || !argument->is_string())
    return failure("SelectReferenceReport expects one argument, the kind of report (nanpa, cnac or npa)");
  return fromText(app.SelectReferenceReport(argument->get<std::string>()));
}

CallOutcome updateReferenceData(App& app, const Argument& argument) {
  if (!argument) return failure("UpdateReferenceData expects one argument, a ReferenceUpdateRequest");
  auto request = referenceUpdateRequestFromJson(*argument);
  if (!request) return failure("UpdateReferenceData: " + request.error);
  return fromResult(app.UpdateReferenceData(*request.value));
}

CallOutcome getLocalTimes(App& app, const Argument& argument) {
  if (!argument) return failure("GetLocalTimes expects one argument, the calling hours {start, end}");
  auto hours = callingHoursFromJson(*argument);
  if (!hours) return failure("GetLocalTimes: " + hours.error);
  return fromResult(app.GetLocalTimes(*hours.value));
}

CallOutcome dispatch(App& app, const std::string& method, const Argument& argument) {
  if (method == "SelectInputFile" || method == "SelectOutputDirectory" || method == "ClearCurrentData" ||
      method == "OpenExportFolder" || method == "GetDatabaseInfo" || method == "UseBundledReferenceData")
    return noArgument(app, method, argument);
  if (method == "SelectReferenceReport") return selectReferenceReport(app, argument);
  if (method == "UpdateReferenceData") return updateReferenceData(app, argument);
  if (method == "GetLocalTimes") return getLocalTimes(app, argument);
  if (method == "ProcessNumbers") return processNumbers(app, argument);
  if (method == "ExportNumbers") return exportNumbers(app, argument);
  if (method == "ExistingExportFiles") return existingExportFiles(app, argument);
  return failure("unknown operation: " + method);
}

struct Job {
  std::string method;
  Argument argument;
  std::function<void(CallOutcome)> done;
};

void deliver(const std::function<void(CallOutcome)>& done, CallOutcome outcome) {
  if (!done) return;
  try {
    done(std::move(outcome));
  } catch (...) {
    // The handler is the caller's; its failure must not end the process.
  }
}

}  // namespace

// A record type added to CallResult needs its own writeJson overload: without one the value would
// convert back to a CallResult and this function would call itself without end.
void writeJson(const CallResult& result, JsonWriter& out) {
  std::visit(
      [&out](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>)
          out.literal("null");
        else if constexpr (std::is_same_v<T, std::string>)
          out.text(value);
        else
          writeJson(value, out);
      },
      result);
}

// Up to kMaxConcurrentCalls worker threads, started when calls come and ending when none
// wait; each is joined once it has ended (or by the destructor).
struct Dispatcher::State {
  std::mutex mu;
  std::condition_variable idle;
  std::deque<std::shared_ptr<Job>> waiting;
  // One entry for each started thread until it is joined. It is a list so that the iterators held
  // by workers and by finished stay valid while other entries come and go.
  std::list<std::thread> threads;
  std::vector<std::list<std::thread>::iterator> finished;
  size_t workers = 0;  // started and not yet ended

  // Caller holds mu. A finished thread has nothing left to do but return.
  void reap() {
    for (auto it : finished) {
      it->join();
      threads.erase(it);
    }
    finished.clear();
  }
};

Dispatcher::Dispatcher(App& app) : app_(app), state_(new State) {}

Dispatcher::~Dispatcher() {
  std::unique_lock lock(state_->mu);
  // A `done` handler may itself start calls, so wait until every worker has ended.
  state_->idle.wait(lock, [this] {
    // Joining happens in the predicate because threads must be empty too: destroying a std::thread
    // that was not joined ends the process.
    state_->reap();
    return state_->workers == 0 && state_->threads.empty();
  });
  // The mutex is part of the State, so it is released before the delete.
  lock.unlock();
  delete state_;
}

CallOutcome Dispatcher::callNow(const std::string& method, const std::optional<nlohmann::json>& argument) {
  try {
    return dispatch(app_, method, argument);
  } catch (...) {
    return failure(caughtFailureText(method));
  }
}

void Dispatcher::call(std::string method, std::optional<nlohmann::json> argument,
                      std::function<void(CallOutcome)> done) {
  auto job = std::make_shared<Job>(Job{std::move(method), std::move(argument), std::move(done)});
  std::optional<std::string> notStarted;
  {
    std::lock_guard lock(state_->mu);
    state_->reap();
    state_->waiting.push_back(job);
    // At the cap the call waits for a worker to finish its call.
    if (state_->workers >= kMaxConcurrentCalls) return;
    // The entry comes first, so that the thread can be told its own place in the list.
    auto slot = state_->threads.emplace(state_->threads.end());
    try {
      *slot = std::thread([this, slot] { work(slot); });
      // Counted with mu still held: the new thread takes mu first, so it cannot lower the count
      // before it is raised.
      ++state_->workers;
    } catch (const std::exception& e) {
      // The call stays queued when other workers exist, and one of them will take it.
      state_->threads.erase(slot);
      // With no worker at all, nobody would ever take the call: answer it here.
      if (state_->workers == 0) {
        // This call is the only one in the queue: a worker leaves only when nothing waits, so no
        // workers means it was empty before.
        state_->waiting.clear();
        notStarted = e.what();
      }
    }
  }
  // Delivered after mu is released, since the handler may start another call, which locks it
  // again.
  if (notStarted) deliver(job->done, failure(job->method + ": cannot start the call: " + *notStarted));
}

void Dispatcher::work(std::list<std::thread>::iterator self) {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard lock(state_->mu);
      if (state_->waiting.empty()) {
        // The empty test and the lowered count share one lock, so a call cannot queue a job and
        // rely on a worker that is leaving.
        --state_->workers;
        state_->finished.push_back(self);
        state_->idle.notify_all();
        return;
      }
      job = std::move(state_->waiting.front());
      state_->waiting.pop_front();
    }
    deliver(job->done, callNow(job->method, job->argument));
  }
}

}  // namespace tessaly
