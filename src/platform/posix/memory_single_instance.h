#pragma once
// Single-instance names of the native build: held in a set shared by the
// "processes" of a test, each claim released when its holder goes.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/single_instance.h"

namespace morvalen::platform {

class MemorySingleInstance final : public SingleInstance {
 public:
  using Names = std::set<std::string>;
  explicit MemorySingleInstance(std::shared_ptr<Names> names = std::make_shared<Names>())
      : names_(std::move(names)) {}
  MemorySingleInstance(const MemorySingleInstance&) = delete;
  MemorySingleInstance& operator=(const MemorySingleInstance&) = delete;
  ~MemorySingleInstance() override {
    for (const std::string& name : held_) names_->erase(name);
  }

  InstanceClaim Claim(std::string_view name) override {
    if (!names_->emplace(name).second) return InstanceClaim::kAlreadyRunning;
    held_.emplace_back(name);
    return InstanceClaim::kFirst;
  }

  const std::shared_ptr<Names>& names() const { return names_; }

 private:
  std::shared_ptr<Names> names_;
  std::vector<std::string> held_;
};

}  // namespace morvalen::platform
