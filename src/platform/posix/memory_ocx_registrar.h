#pragma once
// Control registration of the native build: control files are a table of
// their entries and what each returns; every call is recorded.
#include <map>
#include <string>
#include <vector>

#include "platform/ocx_registrar.h"

namespace morvalen::platform {

class MemoryOcxRegistrar final : public OcxRegistrar {
 public:
  using Entries = std::map<std::string, std::int32_t>;  // entry name -> HRESULT it returns
  struct Call {
    std::string file, entry;
  };

  // Files not added fail to load.
  void AddControl(std::string file, Entries entries) { controls_[std::move(file)] = std::move(entries); }
  const std::vector<Call>& calls() const { return calls_; }

  OcxCallResult CallEntry(std::string_view file, std::string_view entry) override {
    auto control = controls_.find(std::string(file));
    if (control == controls_.end()) return {OcxCallResult::Step::kLoadFailed, 0};
    auto it = control->second.find(std::string(entry));
    if (it == control->second.end()) return {OcxCallResult::Step::kEntryMissing, 0};
    calls_.push_back({std::string(file), std::string(entry)});
    return {OcxCallResult::Step::kCalled, it->second};
  }

 private:
  std::map<std::string, Entries> controls_;
  std::vector<Call> calls_;
};

}  // namespace morvalen::platform
