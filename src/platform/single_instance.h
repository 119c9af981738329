#pragma once
// One running copy per name (the update programs' executable file name, the
// card terminal's fixed name): a named object that the first copy creates and
// keeps for the life of the process.
#include <string_view>

namespace morvalen::platform {

enum class InstanceClaim {
  kFirst,           // the name was free and is now held by this process
  kAlreadyRunning,  // another process holds the name
  kFailed,          // the object could not be created
};

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // Claims `name` (ANSI code page); the claim lasts as long as this object.
  virtual InstanceClaim Claim(std::string_view name) = 0;
};

}  // namespace morvalen::platform
