#pragma once
// Self-registration of ActiveX controls: loads the control file, calls one of
// its registration entries and frees it again.
#include <cstdint>
#include <string_view>

namespace morvalen::platform {

struct OcxCallResult {
  enum class Step { kLoadFailed, kEntryMissing, kCalled };
  Step step = Step::kLoadFailed;
  std::int32_t status = 0;  // the entry's HRESULT when called; 0 = success
};

class OcxRegistrar {
 public:
  virtual ~OcxRegistrar() = default;
  // entry: "DllRegisterServer" or "DllUnregisterServer". The library is freed
  // before this returns, whatever happened.
  virtual OcxCallResult CallEntry(std::string_view file, std::string_view entry) = 0;
};

}  // namespace morvalen::platform
