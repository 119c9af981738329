/*
 * Seeds a Mersenne Twister once from four random_device draws and maps each request uniformly onto
 * 0..bound-1.
 */
#include "platform/standard_random.h"

namespace morvalen::platform {

StandardRandom::StandardRandom() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  engine_.seed(seed);
}

int StandardRandom::Below(int bound) {
  return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

}  // namespace morvalen::platform
