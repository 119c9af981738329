/*
 * Routes the utilities' log lines through the shared LogWriter, tagged with FormInfo.FHNO and with
 * "pDefine." prefixed to the function name. Caught exceptions become E1 lines with result -1.
 */
#include "common/system_utilities.h"

#include "common/exception_text.h"

namespace morvalen::common {

void SystemUtilities::Log(std::string_view type, std::string_view function, std::string_view message,
                          std::string_view result) {
  log_.LogFileWrite(log_.FormInfo.FHNO, type, std::string("pDefine.") + std::string(function), message, result);
}

// "Exception - " + class + ", " + message, then the operation's own context.
void SystemUtilities::LogException(std::string_view function, const std::exception& error,
                                   std::string_view suffix) {
  Log("E1", function, ExceptionText(error, "Exception - ") + std::string(suffix), "-1");
}

}  // namespace morvalen::common
