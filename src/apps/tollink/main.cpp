// Tollink.exe, the logon launcher: started hidden at logon, it brings
// Tollex.exe up to date, swaps in a delivered new copy of itself and hands
// over to Tollex with its own arguments.
#include <windows.h>

#include "apps/update-program/update_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return morvalen::apps::RunUpdateProgram(instance, morvalen::common::ProgramVariant::kTollink);
  } catch (...) {
    return 3;
  }
}
