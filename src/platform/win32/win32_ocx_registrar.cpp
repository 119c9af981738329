#include "platform/win32/win32_ocx_registrar.h"

#include <windows.h>

#include <string>

#include "platform/win32/com_scope.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"

namespace morvalen::platform {

// Controls register their classes through COM, so the call runs inside a COM
// scope; the library is freed when `library` goes out of scope.
OcxCallResult Win32OcxRegistrar::CallEntry(std::string_view file, std::string_view entry) {
  win32::ComScope com;
  win32::UniqueModule library(::LoadLibraryW(win32::AnsiToWide(file).c_str()));
  if (!library) return {OcxCallResult::Step::kLoadFailed, 0};
  using Entry = HRESULT(STDAPICALLTYPE*)();
  FARPROC address = ::GetProcAddress(library.get(), std::string(entry).c_str());
  if (!address) return {OcxCallResult::Step::kEntryMissing, 0};
  auto call = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
  return {OcxCallResult::Step::kCalled, static_cast<std::int32_t>(call())};
}

}  // namespace morvalen::platform
