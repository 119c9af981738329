#pragma once
// Random source seeded once from the operating system's entropy.
#include <random>

#include "platform/random_source.h"

namespace morvalen::platform {

class StandardRandom final : public RandomSource {
 public:
  StandardRandom();
  int Below(int bound) override;

 private:
  std::mt19937 engine_;
};

}  // namespace morvalen::platform
