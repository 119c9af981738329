#pragma once
// COM initialised for the calling thread for as long as the scope lasts; a
// thread that already has COM keeps its apartment.
#include <objbase.h>

namespace morvalen::platform::win32 {

class ComScope {
 public:
  ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

}  // namespace morvalen::platform::win32
