/*
 * Looks up a program code's window identifier and finds that window by its title for code 4, or by
 * its class otherwise. It then ends the owning process and returns false when either step fails.
 */
#include "client/program_closer.h"

#include "common/managed_programs.h"

namespace morvalen::client {

bool ProgramCloser::EndProgram(int program_code) {
  const std::string_view id = common::ProgramWindow(program_code);
  if (id.empty()) return false;
  const platform::WindowHandle window = program_code == 4 ? windows_.FindByTitle(id) : windows_.FindByClass(id);
  return window != 0 && system_.KillProcess(id, window);
}

}  // namespace morvalen::client
