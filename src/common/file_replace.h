#pragma once
// Replacing a file's whole content so that no reader and no crash ever finds
// a part of it.
#include <string_view>

#include "platform/file_system.h"

namespace morvalen::common {

// Renames `from` over `to`, trying again for a moment while another program
// holds `to` open (on Windows a file open without delete sharing cannot be
// replaced until it is closed; such reads last milliseconds).
bool RenameOver(platform::FileSystem& files, std::string_view from, std::string_view to);

// Writes `bytes`, flushed to the disk, into a new file beside `path` and
// renames it over `path`: a full disk, a crash or a reader at the wrong
// moment finds the old file or the new one, never a part. False when that
// failed; nothing is left behind then.
bool ReplaceFileContent(platform::FileSystem& files, std::string_view path, std::string_view bytes);

}  // namespace morvalen::common
