/*
 * Checks Win32EventLoop across threads: work posted or invoked from a worker runs on the thread
 * inside Run, posts keep their queued order, and Invoke returns true after its function ran. A
 * timer ticks until its callback disables it, WaitServingInvokes serves a pending Invoke, and
 * after Close a waiting Invoke returns false.
 */
#include "platform/win32/win32_event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace morvalen::platform {
namespace {

using namespace std::chrono_literals;

TEST(Win32EventLoopTest, InvokeRunsOnTheWindowThreadAndWaitsPostsKeepTheirOrder) {
  Win32EventLoop loop;
  std::vector<std::string> order;  // touched on the loop thread only
  // The Invoke body compares against this id to show it runs on the thread that calls Run.
  const DWORD main = ::GetCurrentThreadId();
  std::thread worker([&] {
    loop.Post([&] { order.push_back("post 1"); });
    loop.Post([&] { order.push_back("post 2"); });
    bool ran = false;
    EXPECT_TRUE(loop.Invoke([&] {
      EXPECT_EQ(::GetCurrentThreadId(), main);
      ran = true;
    }));
    EXPECT_TRUE(ran);
    loop.Post([&] {
      order.push_back("post 3");
      // Quitting inside the last post lets Run return only after all three posts ran.
      loop.Quit();
    });
  });
  loop.Run();
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"post 1", "post 2", "post 3"}));
}

TEST(Win32EventLoopTest, TimerFiresWhileEnabled) {
  Win32EventLoop loop;
  int ticks = 0;
  // Declared before CreateTimer so the callback can disable its own timer on the third tick.
  std::unique_ptr<Timer> timer;
  timer = loop.CreateTimer([&] {
    if (++ticks == 3) {
      timer->SetEnabled(false);
      loop.Quit();
    }
  });
  timer->SetInterval(20ms);
  timer->SetEnabled(true);
  loop.Run();
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer->Enabled());
}

TEST(Win32EventLoopTest, WaitServingInvokesAndCloseReleaseOtherThreads) {
  Win32EventLoop loop;
  std::atomic<bool> finished{false};
  int served = 0;
  std::thread worker([&] {
    loop.Invoke([&] { ++served; });
    finished = true;
  });
  loop.WaitServingInvokes([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(served, 1);

  std::atomic<bool> result{true};
  std::thread late([&] { result = loop.Invoke([] {}); });
  std::this_thread::sleep_for(50ms);  // nobody takes messages: the invoker waits
  loop.Close();
  late.join();
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace morvalen::platform
