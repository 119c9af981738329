#pragma once
// Machine-wide locks of the native build: a set of held names shared by the
// "processes" of a test (one MemoryMachineLocks each). A lock held by another
// process is never waited for: the native build runs one thread.
#include <map>
#include <memory>
#include <string>

#include "platform/machine_lock.h"

namespace morvalen::platform {

class MemoryMachineLocks final : public MachineLocks {
 public:
  struct Holding {
    const void* holder = nullptr;
    int count = 0;
  };
  using Held = std::map<std::string, Holding>;
  explicit MemoryMachineLocks(std::shared_ptr<Held> held = std::make_shared<Held>()) : held_(std::move(held)) {}

  std::unique_ptr<FileLock> Take(std::string_view name, std::chrono::milliseconds) override {
    Holding& holding = (*held_)[std::string(name)];
    if (holding.count > 0 && holding.holder != this) return nullptr;
    holding.holder = this;
    ++holding.count;
    return std::make_unique<Lock>(held_, std::string(name));
  }

  const std::shared_ptr<Held>& held() const { return held_; }

 private:
  class Lock final : public FileLock {
   public:
    Lock(std::shared_ptr<Held> held, std::string name) : held_(std::move(held)), name_(std::move(name)) {}
    ~Lock() override {
      if (--(*held_)[name_].count == 0) held_->erase(name_);
    }

   private:
    std::shared_ptr<Held> held_;
    std::string name_;
  };

  std::shared_ptr<Held> held_;
};

}  // namespace morvalen::platform
