#pragma once
// The single-instance check through a named file mapping of one byte backed by
// the paging file; the mapping handle is held until this object goes.
#include <vector>

#include "platform/single_instance.h"
#include "platform/win32/unique_resource.h"

namespace morvalen::platform {

class Win32SingleInstance final : public SingleInstance {
 public:
  InstanceClaim Claim(std::string_view name) override;

 private:
  std::vector<win32::UniqueKernelHandle> held_;
};

}  // namespace morvalen::platform
