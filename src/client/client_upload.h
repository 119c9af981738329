#pragma once
// The upload before an update result (IdTCPClientWriteFile, Tollex only):
// the announcement "F104" + selector, then the selected configuration file
// (gzip) and the selected folder (ZIP archive beside it), each as identity,
// name and size lines and the raw bytes. The archive stays on disk until the
// server confirms the result (A104).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/apply_port.h"
#include "common/log_writer.h"
#include "platform/clock.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "protocol/log_port.h"

namespace morvalen::client {

// Entries 1..99 of the selector's two halves; empty for the unlisted ones.
std::string_view UploadFileTable(std::int64_t number);
std::string_view UploadFolderTable(std::int64_t number);

// The text sent in place of a selected file that does not exist (UTF-8, CR LF).
std::string UploadReplacementText(std::string_view path, const platform::LocalDateTime& now);

struct ClientUploadPorts {
  platform::FileSystem& files;
  const platform::FileReader& reader;
  const platform::Clock& clock;
  common::LogWriter& log_writer;  // EncodeString's failures
  protocol::LogPort& log;
  // Removes the replacement file again (ProcFileDelete of the main window).
  std::function<int(std::string_view)> proc_file_delete;
};

class ClientUpload final : public FileUploader {
 public:
  explicit ClientUpload(ClientUploadPorts ports) : ports_(std::move(ports)) {}

  int IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view UpdateCode, std::string_view DeviceCode,
                           UploadChannel& channel) override;

 private:
  std::string FileBytes(std::string_view path);
  std::optional<std::uint64_t> ArchiveFolder(std::string_view folder);
  bool SendCompressedFile(UploadChannel& channel, std::unique_ptr<platform::InputFile> opened, std::string_view path,
                          std::string_view name);
  bool SendFileBytes(UploadChannel& channel, std::string_view path, std::uint64_t size);

  ClientUploadPorts ports_;
};

}  // namespace morvalen::client
