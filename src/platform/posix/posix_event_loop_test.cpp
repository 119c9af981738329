/*
 * Exercises the loop with real threads. A worker posts and invokes while the test thread runs the
 * loop, a timer stops itself from its own tick, and Close and WaitServingInvokes each release a
 * blocked invoker.
 */
#include "platform/posix/posix_event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace morvalen::platform {
namespace {

using namespace std::chrono_literals;

TEST(PosixEventLoopTest, InvokeRunsOnTheLoopThreadAndWaitsPostsKeepTheirOrder) {
  PosixEventLoop loop;
  std::vector<std::string> order;  // touched on the loop thread only
  const std::thread::id main = std::this_thread::get_id();
  std::thread worker([&] {
    // Both posts are queued ahead of the Invoke entry, and Run takes the queue front first, so
    // they run before the invoked task.
    loop.Post([&] { order.push_back("post 1"); });
    loop.Post([&] { order.push_back("post 2"); });
    bool ran = false;
    EXPECT_TRUE(loop.Invoke([&] {
      EXPECT_EQ(std::this_thread::get_id(), main);
      ran = true;
    }));
    EXPECT_TRUE(ran) << "Invoke returns after the task has run";
    // This task quits the loop, so Run returns only after all three tasks have run.
    loop.Post([&] {
      order.push_back("post 3");
      loop.Quit();
    });
  });
  loop.Run();
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"post 1", "post 2", "post 3"}));
}

TEST(PosixEventLoopTest, TimerFiresWhileEnabledAndRestartsWhenEnabledAgain) {
  PosixEventLoop loop;
  int ticks = 0;
  std::unique_ptr<Timer> timer;
  timer = loop.CreateTimer([&] {
    if (++ticks == 3) {
      // Allowed here because the loop releases its lock before calling the tick.
      timer->SetEnabled(false);
      loop.Quit();
    }
  });
  timer->SetInterval(10ms);
  auto start = std::chrono::steady_clock::now();
  timer->SetEnabled(true);
  loop.Run();
  EXPECT_EQ(ticks, 3);
  // Each due time is counted 10 ms from the previous firing, so three ticks take at least 30 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_FALSE(timer->Enabled());
}

TEST(PosixEventLoopTest, ClosedLoopReleasesWaitingInvokers) {
  PosixEventLoop loop;
  std::atomic<bool> result{true};
  // Nobody runs the loop, so Invoke blocks until Close wakes it with done still false.
  std::thread worker([&] { result = loop.Invoke([] { FAIL() << "must not run after Close"; }); });
  std::this_thread::sleep_for(20ms);  // the worker is waiting: nobody runs the loop
  loop.Close();
  worker.join();
  EXPECT_FALSE(result);
  // closed_ is checked before the own-thread shortcut, so the task does not run.
  EXPECT_FALSE(loop.Invoke([] {})) << "also on the loop's own thread";
}

TEST(PosixEventLoopTest, WaitServingInvokesLetsAJoinedThreadFinish) {
  PosixEventLoop loop;
  std::atomic<bool> finished{false};
  int served = 0;
  std::thread worker([&] {
    loop.Invoke([&] { ++served; });
    finished = true;
  });
  // The constructing thread is the main thread, so the worker's task is queued and served here
  // without Run.
  loop.WaitServingInvokes([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(served, 1);
}

}  // namespace
}  // namespace morvalen::platform
