#pragma once
// A lock on one file path shared by every process of the machine: while a
// process holds it, no other process holding the same path's lock runs. Used
// around each read-modify-write of a settings file. The lock goes when its
// holder is destroyed, and the system drops it when the holding process
// ends, so a crashed writer never leaves a file locked.
namespace morvalen::platform {

class FileLock {
 public:
  virtual ~FileLock() = default;
};

}  // namespace morvalen::platform
