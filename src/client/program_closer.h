#pragma once
// Ends a managed program before its files are replaced: its top-level window
// is found by its title (program code 4) or its window class (every other
// code), and the process owning it is ended.
#include "client/update_client.h"
#include "common/system_utilities.h"
#include "platform/window_finder.h"

namespace morvalen::client {

class ProgramCloser final : public RunningPrograms {
 public:
  ProgramCloser(const platform::WindowFinder& windows, common::SystemUtilities& system)
      : windows_(windows), system_(system) {}
  bool EndProgram(int program_code) override;

 private:
  const platform::WindowFinder& windows_;
  common::SystemUtilities& system_;
};

}  // namespace morvalen::client
