// Self-registration of ActiveX controls.
#include "common/system_utilities.h"

namespace morvalen::common {

int SystemUtilities::RegisterOcx(std::string_view file_name, std::uint8_t mode) {
  // Any mode other than 1, not only 0, selects unregistration.
  const std::string entry = mode == 1 ? "DllRegisterServer" : "DllUnregisterServer";
  const std::string file(file_name);
  try {
    using Step = platform::OcxCallResult::Step;
    // CallEntry reports which step stopped the call: loading the file, finding the entry, or the
    // entry's own returned status.
    const platform::OcxCallResult result = platform_.ocx.CallEntry(file_name, entry);
    if (result.step == Step::kLoadFailed) {
      Log("E5", "RegisterOcx", "LoadLibrary hModule=0, " + entry, "-1");
      return 0;
    }
    if (result.step == Step::kEntryMissing) {
      Log("E5", "RegisterOcx", "GetProcAddress DllProc=nil, " + entry, "-1");
      return 0;
    }
    // A non-zero status returned by the entry counts as failure; only zero is success.
    if (result.status != 0) {
      Log("E5", "RegisterOcx", "RegisterOcx(" + entry + ") Fail, " + file, "-1");
      return 0;
    }
    // A successful unregistration stays out of the log.
    if (mode == 1) Log("L5", "RegisterOcx", "RegisterOcx(" + entry + "), " + file, "1");
    return 1;
  } catch (const std::exception& e) {
    // The file name is appended to the exception's log line as context.
    LogException("RegisterOcx", e, ", " + file);
    return 0;
  }
}

}  // namespace morvalen::common
