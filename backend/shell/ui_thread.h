#pragma once
// The threads every shell has, free of any toolkit: the start-up callback's own thread, and the
// queue of work for the UI thread that the toolkit only wakes (g_idle_add, PostMessage).
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "desktop_services.h"

namespace tessaly::shell {

// Work for the UI thread from any thread, run in the order posted. Work before open() and after
// close() is dropped.
class UiQueue {
 public:
  // `wake` asks the toolkit to call runPosted() on the UI thread soon; it is called with the
  // queue's lock held, once per batch, so it must only post.
  void open(std::function<void()> wake);
  void post(std::function<void()> task);
  // Runs `work` on the UI thread and waits for it; once the queue is closed it is not run.
  void runAndWait(const std::function<void()>& work);
  // On the UI thread: everything posted so far.
  void runPosted();
  // Later work is dropped, and so is what waits: whoever waits for it goes on without it.
  void close();

 private:
  std::mutex mu_;
  std::function<void()> wake_;              // under mu_; empty while closed
  std::deque<std::function<void()>> work_;  // under mu_
};

// The answer to a page's call, delivered on the UI thread whichever thread gives it; dropped
// when the queue has gone.
std::function<void(std::string)> answerOnUiThread(std::weak_ptr<UiQueue> queue,
                                                  std::function<void(std::string)> deliver);

// The start-up callback, run once on a thread of its own; nothing waits for it but the shell's end.
class StartupThread {
 public:
  ~StartupThread() { join(); }
  void start(std::function<void(DesktopDialogs*)> onStartup, DesktopDialogs* dialogs);
  void join();

 private:
  std::thread thread_;
};

}  // namespace tessaly::shell
