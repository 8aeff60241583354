/*
 * Hands work from any thread to the UI thread. post() queues a task and wakes the toolkit, which
 * calls runPosted() on the UI thread, while close() drops what is left and so frees waiters in
 * runAndWait(). One mutex guards both the queue and the wake function.
 */
#include "ui_thread.h"

#include <future>
#include <utility>

namespace tessaly::shell {

void UiQueue::open(std::function<void()> wake) {
  std::lock_guard lock(mu_);
  wake_ = std::move(wake);
}

void UiQueue::post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (!wake_) return;
  work_.push_back(std::move(task));
  // Only the step from empty to one task wakes: three posts in a row give one wake, and the next
  // comes after runPosted() has emptied the queue.
  if (work_.size() == 1) wake_();
}

void UiQueue::runAndWait(const std::function<void()>& work) {
  // The promise goes with the task, held nowhere else: run, or dropped by close(), it lets the
  // waiter go.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  post([&work, done = std::move(done)] {
    work();
    done->set_value();
  });
  // wait() and not get(): a task dropped unrun breaks its promise, which get() would throw as a
  // future_error. Calling this on the UI thread would block the very thread that must run the
  // work.
  finished.wait();
}

void UiQueue::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mu_);
    batch = std::exchange(work_, {});
  }
  // Run without the lock, so a task may itself post; that work lands in the emptied queue and
  // wakes anew.
  for (const auto& task : batch) task();
}

void UiQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    wake_ = nullptr;
    dropped = std::exchange(work_, {});
  }
}

std::function<void(std::string)> answerOnUiThread(std::weak_ptr<UiQueue> queue,
                                                  std::function<void(std::string)> deliver) {
  return [queue = std::move(queue), deliver = std::move(deliver)](std::string answerJson) {
    if (auto open = queue.lock())
      open->post([deliver, answer = std::move(answerJson)]() mutable { deliver(std::move(answer)); });
  };
}

void StartupThread::start(std::function<void(DesktopDialogs*)> onStartup, DesktopDialogs* dialogs) {
  thread_ = std::thread([onStartup = std::move(onStartup), dialogs] {
    if (onStartup) onStartup(dialogs);
  });
}

void StartupThread::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace tessaly::shell
