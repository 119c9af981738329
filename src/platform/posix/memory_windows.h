#pragma once
// Top-level windows and their processes in the native build: a list that a
// test or tool fills, with each window's answer to a close request.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_control.h"
#include "platform/window_finder.h"

namespace morvalen::platform {

class MemoryWindows final : public WindowFinder, public ProcessControl {
 public:
  enum class OnClose { kCloses, kIgnores };
  struct Window {
    WindowHandle handle;
    std::string class_name;  // ANSI code page
    std::string title;       // ANSI code page
    std::uint32_t process_id = 0;
    OnClose on_close = OnClose::kCloses;
  };

  // Adds a window and returns its handle (never 0). Without a process id the
  // window gets a process of its own.
  WindowHandle Add(std::string class_name, std::string title, OnClose on_close = OnClose::kCloses,
                   std::uint32_t process_id = 0);
  void Remove(WindowHandle handle);
  const std::vector<Window>& windows() const { return windows_; }
  // Processes that cannot be opened for termination (another user's, say).
  void Protect(std::uint32_t process_id) { protected_.push_back(process_id); }
  // Process ids terminated so far, and the windows sent a close request.
  const std::vector<std::uint32_t>& terminated() const { return terminated_; }
  const std::vector<WindowHandle>& close_requests() const { return close_requests_; }

  WindowHandle FindByClass(std::string_view class_name) const override;
  WindowHandle FindByTitle(std::string_view title) const override;

  void RequestClose(WindowHandle window, std::chrono::milliseconds timeout) override;
  bool WindowExists(WindowHandle window) const override;
  TerminateOutcome TerminateOwner(WindowHandle window) override;

 private:
  const Window* Get(WindowHandle handle) const;

  std::vector<Window> windows_;
  std::vector<std::uint32_t> protected_, terminated_;
  std::vector<WindowHandle> close_requests_;
  WindowHandle next_ = 0x10010;
  std::uint32_t next_process_ = 1000;
};

}  // namespace morvalen::platform
