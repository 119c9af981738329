/*
 * Builds the text logged for a caught exception from the demangled dynamic type name, stripped of
 * namespaces, and its message.
 */
#include "common/exception_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace morvalen::common {

std::string ExceptionClassName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  // The demangler returns a malloc'd buffer, which std::free releases. If demangling fails, the
  // raw mangled name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  std::string full = status == 0 && name ? std::string(name.get()) : std::string(mangled);
  // The class name alone, as the log shows it ("invalid_argument", "IniFileError").
  size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string ExceptionText(const std::exception& error, const char* prefix) {
  return prefix + ExceptionClassName(error) + ", " + error.what();
}

}  // namespace morvalen::common
