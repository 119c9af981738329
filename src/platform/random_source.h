#pragma once
// Random source port.
namespace morvalen::platform {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A value drawn uniformly from 0 .. bound-1. REQUIRES: bound > 0.
  virtual int Below(int bound) = 0;
};

}  // namespace morvalen::platform
