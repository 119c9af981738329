#pragma once
// The folder part of a client upload: a marker file is written into the
// folder, so that even an empty folder gives an archive with one entry, and
// every file and folder below it is archived into a ZIP beside it
// ("C:\Morvalen\Update\Log" -> "C:\Morvalen\Update\Log.zip"). The caller reads
// and sends the archive, then deletes the marker; the archive stays until the
// server has confirmed the result.
//
// Files that cannot be read (held by another process without sharing) are
// left out, each with an "E1" log line, and the archive still completes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "protocol/log_port.h"

namespace morvalen::protocol {

inline constexpr std::string_view kUploadMarkerName = "UpdateServiceRTempFile.txt";
inline constexpr std::string_view kUploadLogFunction = "dSocket.IdTCPClientWriteFile";

struct ZipFolderPorts {
  platform::FileSystem& files;
  const platform::FileReader& reader;
  const platform::Clock& clock;
  LogPort& log;
};

struct ZipFolderStats {
  int files = 0;    // file entries written (cut ones included)
  int folders = 0;  // folder entries written
  int skipped = 0;  // files and folders left out
  std::uint64_t archive_size = 0;
};

// The folder's path without trailing backslashes, followed by ".zip".
std::string UploadArchivePath(std::string_view folder);
std::string UploadMarkerPath(std::string_view folder);
// The marker's text: UTF-8 without byte-order mark, five CR LF lines.
std::string UploadMarkerText(std::string_view folder, const platform::LocalDateTime& now);

// Archives everything below folder into archive_path (replacing a file of that
// name), entry names relative to the folder. Logs one "L5" line with the
// counts on success. On failure to write the archive, logs "E1", removes what
// was written and returns false.
bool ZipFolder(const ZipFolderPorts& ports, std::string_view folder, std::string_view archive_path,
               ZipFolderStats* stats = nullptr);

// Creates the folder (with its parents) when missing, writes the marker into
// it and archives it to UploadArchivePath(folder). A marker that cannot be
// written is logged and the folder archived without it. False, logged, when
// the folder or the archive could not be made. The marker is left for the
// caller to delete.
bool ArchiveFolderForUpload(const ZipFolderPorts& ports, std::string_view folder, ZipFolderStats* stats = nullptr);

}  // namespace morvalen::protocol
