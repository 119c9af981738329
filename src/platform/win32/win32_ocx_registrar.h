/*
 * Declares the Win32 registrar that loads a control library and calls one of its exported
 * parameterless entries.
 */
#pragma once
#include "platform/ocx_registrar.h"

namespace morvalen::platform {

class Win32OcxRegistrar final : public OcxRegistrar {
 public:
  OcxCallResult CallEntry(std::string_view file, std::string_view entry) override;
};

}  // namespace morvalen::platform
