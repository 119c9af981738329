#pragma once
// The start-up guard of the update programs: one running copy per executable
// file name ("Tollex.exe", "Tollink.exe"); a copy under another name is not
// detected.
#include <string>
#include <string_view>

#include "platform/message_boxes.h"
#include "platform/single_instance.h"

namespace morvalen::client {

// The file name part of a path ("C:\Morvalen\Update\Tollex.exe" -> "Tollex.exe").
std::string ExecutableFileName(std::string_view path);

// The text of the refusal box: the full path, two line breaks and the notice.
std::string AlreadyRunningText(std::string_view executable_path);

// Claims the executable's file name. When another copy holds it, shows the
// refusal box (OK) and returns false: the caller then ends the process before
// anything else runs. A name that cannot be claimed at all does not stop the
// program. The claim lasts as long as `instance`.
bool CheckSingleInstance(platform::SingleInstance& instance, platform::MessageBoxes& boxes,
                         std::string_view executable_path);

}  // namespace morvalen::client
