#pragma once
// Where received files and script items are applied (ReadFileProcess,
// ReadIniProcess), and where the upload before an update result is written
// (IdTCPClientWriteFile). The receive loop and the sender call them; the
// programs plug in the real operations, tests a recording stand-in.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace morvalen::client {

// A received file on its way into place: the receive loop writes the
// decompressed content into it as it arrives (for the real operations, the
// file NAME_NewFile.EXT beside the installed one), then hands it to
// ReadFileProcess. Whatever was written goes with the object unless
// ReadFileProcess put it in place or kept it for the end of its block.
//
// Write is called by one thread at a time, not always the receive thread;
// Size afterwards, once writing is over.
class IncomingFile {
 public:
  virtual ~IncomingFile() = default;
  // The next bytes of the content. Bytes that cannot be stored (a full
  // disk, a file that could not be created) are still counted by Size;
  // ReadFileProcess tells the failure.
  virtual void Write(std::string_view bytes) = 0;
  // Bytes of content received so far.
  virtual std::uint64_t Size() const = 0;
};

class ApplyPort {
 public:
  virtual ~ApplyPort() = default;
  // Called on the receive thread before the content of a file (not of a
  // deletion order) arrives: where it is to be written. FileSize is the
  // size announced, checked against the free space of the drive; a file
  // that would not fit, or whose path is refused, takes its content without
  // storing it, and ReadFileProcess then fails it. Never null.
  virtual std::unique_ptr<IncomingFile> CreateNewFile(std::string_view ProcType, std::string_view FilePath,
                                                      std::int64_t FileSize) = 0;
  // Called on the receive thread. ProcType "Update" or "Script"; ReadStream
  // is the received file that CreateNewFile gave (all of its content
  // written), or null for a deletion order; it belongs to the caller. Result
  // 1 when the file was handled: put in place (inside a block: kept for the
  // block's end), deleted as ordered (or nothing to delete), or left alone
  // because its size differs from FileSize (which the receive loop checks
  // itself); 0 when it could not be put in place or deleted. The receive loop counts an item as received
  // only when it is 1 and the size matches.
  virtual int ReadFileProcess(std::string_view ProcType, IncomingFile* ReadStream, std::string_view FilePath,
                              std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) = 0;
  // Called on the receive thread. 1 when the INI value was written (the item
  // counts as applied), 0 otherwise.
  virtual int ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                             std::string_view FieldValue) = 0;
  // Called on the receive thread around the items of a data block. In
  // between, a file that ReadFileProcess accepts is kept, not yet put in
  // place; EndBlock(true), once every item of the block arrived intact, puts
  // all of them in place as one step, and says whether it did; EndBlock
  // (false) deletes them and leaves every installed file as it was. INI
  // items and deletion orders are applied as they come.
  virtual void BeginBlock() {}
  virtual bool EndBlock(bool whole) { return whole; }
};

// The connection as the upload sees it: lines end in CR LF, raw bytes go out
// unchanged. False when the connection failed.
class UploadChannel {
 public:
  virtual ~UploadChannel() = default;
  virtual void ClearOutput() = 0;
  virtual bool WriteLine(std::string_view line) = 0;
  virtual bool WriteRaw(std::string_view bytes) = 0;
  // The line as the upload logs it: "Send(" + length "000" + "): " + text.
  virtual void LogSent(std::string_view text) = 0;
  // The same for a line of the wire (STX ... ETX), whose STX and ETX the log
  // file holds raw (common::FrameMessage).
  virtual void LogSentFrame(std::string_view frame) { LogSent(frame); }
  // Why the last write failed, as the upload logs it.
  virtual std::string FailureText() const { return "Connection Closed Gracefully."; }
};

class FileUploader {
 public:
  virtual ~FileUploader() = default;
  // The upload before an R104 (Tollex only), on the main thread; the R104
  // telegram is written afterwards whatever the result. 1 when every part
  // was written, 0 after an error.
  virtual int IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view UpdateCode,
                                   std::string_view DeviceCode, UploadChannel& channel) = 0;
};

// Until the upload of files and folders is built: the announcement line
// only (STX "F104" selector ETX), so that the server always finds the line
// before the R104 it expects; the parts are not sent.
class AnnouncementOnlyUploader final : public FileUploader {
 public:
  int IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view, std::string_view,
                           UploadChannel& channel) override;
};

}  // namespace morvalen::client
