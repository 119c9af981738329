#pragma once
// A random source that returns a scripted sequence (each value taken modulo
// the bound), then zeros.
#include <deque>

#include "platform/random_source.h"

namespace morvalen::platform::testing {

class FakeRandom final : public RandomSource {
 public:
  FakeRandom() = default;
  FakeRandom(std::initializer_list<int> values) : values_(values) {}
  int Below(int bound) override {
    bounds.push_back(bound);
    if (values_.empty()) return 0;
    int v = values_.front();
    values_.pop_front();
    return v % bound;
  }
  std::vector<int> bounds;  // every bound asked for, in order

 private:
  std::deque<int> values_;
};

}  // namespace morvalen::platform::testing
