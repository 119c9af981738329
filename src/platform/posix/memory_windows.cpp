#include "platform/posix/memory_windows.h"

#include <algorithm>

namespace morvalen::platform {

WindowHandle MemoryWindows::Add(std::string class_name, std::string title) {
  WindowHandle handle = next_;
  next_ += 4;
  windows_.push_back({handle, std::move(class_name), std::move(title)});
  return handle;
}

void MemoryWindows::Remove(WindowHandle handle) {
  std::erase_if(windows_, [&](const Window& w) { return w.handle == handle; });
}

// Class names compare without case, as window classes do; titles exactly.
WindowHandle MemoryWindows::FindByClass(std::string_view class_name) const {
  auto same = [&](const Window& w) {
    return std::equal(w.class_name.begin(), w.class_name.end(), class_name.begin(),
                      class_name.end(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                      });
  };
  auto it = std::find_if(windows_.begin(), windows_.end(), same);
  return it == windows_.end() ? 0 : it->handle;
}

WindowHandle MemoryWindows::FindByTitle(std::string_view title) const {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const Window& w) { return w.title == title; });
  return it == windows_.end() ? 0 : it->handle;
}

}  // namespace morvalen::platform
