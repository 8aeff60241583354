#include "ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tessaly::shell {
namespace {

// A UI thread stand-in: wakes are counted, posted work runs when the test says.
struct Loop {
  std::atomic<int> wakes = 0;
  UiQueue queue;
  void open() {
    queue.open([this] { ++wakes; });
  }
};

TEST(UiQueue, RunsPostedWorkInOrderWithOneWakePerBatch) {
  Loop loop;
  std::vector<int> ran;
  loop.queue.post([&] { ran.push_back(0); });  // before open: dropped
  loop.open();
  for (int i = 1; i <= 3; ++i) loop.queue.post([&ran, i] { ran.push_back(i); });
  EXPECT_EQ(loop.wakes, 1);
  loop.queue.runPosted();
  loop.queue.post([&] { ran.push_back(4); });
  EXPECT_EQ(loop.wakes, 2);
  loop.queue.runPosted();
  loop.queue.close();
  loop.queue.post([&] { ran.push_back(5); });  // after close: dropped
  loop.queue.runPosted();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(UiQueue, RunAndWaitReturnsWhenRunOrWhenClosed) {
  Loop loop;
  loop.open();
  std::atomic<int> ran = 0;
  std::thread worker([&] { loop.queue.runAndWait([&] { ++ran; }); });
  while (loop.wakes == 0) std::this_thread::yield();
  loop.queue.runPosted();
  worker.join();
  EXPECT_EQ(ran, 1);

  std::thread stranded([&] { loop.queue.runAndWait([&] { ++ran; }); });
  while (loop.wakes == 1) std::this_thread::yield();
  loop.queue.close();  // the window has gone: the waiter goes on, the work never runs
  stranded.join();
  EXPECT_EQ(ran, 1);
  loop.queue.runAndWait([&] { ++ran; });  // closed: returns at once
  EXPECT_EQ(ran, 1);
}

TEST(UiQueue, AnswersReachTheUiThreadOnlyWhileTheQueueLives) {
  auto queue = std::make_shared<UiQueue>();
  queue->open([] {});
  std::vector<std::string> delivered;
  auto answer = answerOnUiThread(queue, [&](std::string json) { delivered.push_back(std::move(json)); });
  std::thread([&] { answer("{\"ok\":true}"); }).join();
  EXPECT_TRUE(delivered.empty());
  queue->runPosted();
  EXPECT_EQ(delivered, (std::vector<std::string>{"{\"ok\":true}"}));
  queue.reset();
  answer("late");  // the shell has gone
  EXPECT_EQ(delivered.size(), 1u);
}

}  // namespace
}  // namespace tessaly::shell
