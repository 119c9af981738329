/*
 * Keeps windows in a vector in the order they were added, and every lookup scans it front to back,
 * taking the first match or giving 0 when there is none. Each close request is recorded, but only
 * a window set to kCloses goes away. TerminateOwner removes every window of the owning process
 * unless that process was protected.
 */
#include "platform/posix/memory_windows.h"

#include <algorithm>

#include "platform/ansi_case.h"

namespace morvalen::platform {

WindowHandle MemoryWindows::Add(std::string class_name, std::string title, OnClose on_close,
                                std::uint32_t process_id) {
  // Handles run 0x10010, 0x10014 and so on. A window added without a process id gets 1004, and the
  // next such window gets 1008, because next_process_ is raised before it is used.
  WindowHandle handle = next_;
  next_ += 4;
  if (process_id == 0) process_id = next_process_ += 4;
  windows_.push_back({handle, std::move(class_name), std::move(title), process_id, on_close});
  return handle;
}

void MemoryWindows::Remove(WindowHandle handle) {
  // Removes every entry with this handle; an unknown handle leaves the list as it was.
  std::erase_if(windows_, [&](const Window& w) { return w.handle == handle; });
}

// Class names compare without case, as window classes do; titles exactly.
WindowHandle MemoryWindows::FindByClass(std::string_view class_name) const {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const Window& w) { return EqualsIgnoreCase(w.class_name, class_name); });
  return it == windows_.end() ? 0 : it->handle;
}

WindowHandle MemoryWindows::FindByTitle(std::string_view title) const {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const Window& w) { return w.title == title; });
  return it == windows_.end() ? 0 : it->handle;
}

const MemoryWindows::Window* MemoryWindows::Get(WindowHandle handle) const {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.handle == handle; });
  return it == windows_.end() ? nullptr : &*it;
}

void MemoryWindows::RequestClose(WindowHandle window, std::chrono::milliseconds) {
  // The request is recorded even when the window is unknown or ignores it.
  close_requests_.push_back(window);
  const Window* w = Get(window);
  if (w && w->on_close == OnClose::kCloses) Remove(window);
}

bool MemoryWindows::WindowExists(WindowHandle window) const { return Get(window) != nullptr; }

// A terminated process takes all of its windows with it.
TerminateOutcome MemoryWindows::TerminateOwner(WindowHandle window) {
  const Window* w = Get(window);
  if (!w) return TerminateOutcome::kNoProcess;
  // The id is copied first, because w points into windows_ and the erase below invalidates it.
  const std::uint32_t process = w->process_id;
  // A protected process answers kNoProcess, loses no windows and is not recorded.
  if (std::find(protected_.begin(), protected_.end(), process) != protected_.end())
    return TerminateOutcome::kNoProcess;
  std::erase_if(windows_, [&](const Window& each) { return each.process_id == process; });
  terminated_.push_back(process);
  return TerminateOutcome::kTerminated;
}

}  // namespace morvalen::platform
