#pragma once
// Reading a file piece by piece, for files that need not fit in memory at
// once (the folder archive of an upload). Paths are Windows paths in the ANSI
// code page, as everywhere in the file system port.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace morvalen::platform {

// One file opened for reading; closed when the object goes.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to size bytes into buffer: the count read, 0 at the end of the
  // file, nullopt after a read error.
  virtual std::optional<std::size_t> Read(char* buffer, std::size_t size) = 0;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The file opened for reading, sharing it with writers (a log file being
  // appended to stays writable); nullptr when it is missing, is a folder, or
  // cannot be opened (held by another process that denies sharing).
  virtual std::unique_ptr<InputFile> OpenRead(std::string_view path) const = 0;
};

}  // namespace morvalen::platform
