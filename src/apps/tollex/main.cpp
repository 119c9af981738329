// Tollex.exe, the automatic update client: the main window frmClient and the
// update run behind it; closing the window ends the process with exit code 0
// after the launcher swap.
#include <windows.h>

#include "apps/update-program/update_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return morvalen::apps::RunUpdateProgram(instance, morvalen::common::ProgramVariant::kTollex);
  } catch (...) {
    return 3;
  }
}
