#pragma once
// The text with which a caught exception is logged:
// "Exception Error - " + class name + ", " + message.
#include <exception>
#include <string>

namespace morvalen::common {

// The dynamic class name of the exception without its namespaces ("out_of_range").
std::string ExceptionClassName(const std::exception& error);
// prefix + class name + ", " + message; the prefix is "Exception Error - "
// for most operations and "Exception - " for a few.
std::string ExceptionText(const std::exception& error,
                          const char* prefix = "Exception Error - ");

}  // namespace morvalen::common
