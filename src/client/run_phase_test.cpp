#include "client/run_phase.h"

#include <gtest/gtest.h>

namespace morvalen::client {
namespace {

// Each phase reads and writes its own fields of the result slot, and none
// of the other phase's: a field crossed between the phases would report one
// phase's outcome as the other's.
TEST(RunPhaseTest, EachPhaseKeepsToItsOwnFieldsOfTheSlot) {
  const struct {
    RunPhase phase;
    bool protocol::TUpdateResultStatus::*complete;
    bool protocol::TUpdateResultStatus::*carried_on;
    std::string protocol::TUpdateResultStatus::*continue_code;
    bool protocol::TUpdateResultStatus::*size_error;
    bool protocol::TUpdateResultStatus::*other_carried_on;
  } cases[] = {
      {RunPhase::kUpdate, &protocol::TUpdateResultStatus::UpdateComplete,
       &protocol::TUpdateResultStatus::UpdateContinue, &protocol::TUpdateResultStatus::UpdateContinueCode,
       &protocol::TUpdateResultStatus::UpdateSizeError, &protocol::TUpdateResultStatus::ScriptContinue},
      {RunPhase::kScript, &protocol::TUpdateResultStatus::ScriptComplete,
       &protocol::TUpdateResultStatus::ScriptContinue, &protocol::TUpdateResultStatus::ScriptContinueCode,
       &protocol::TUpdateResultStatus::ScriptSizeError, &protocol::TUpdateResultStatus::UpdateContinue},
  };
  for (const auto& c : cases) {
    protocol::TUpdateResultStatus slot;
    const PhaseFields fields = FieldsOf(slot, c.phase);
    fields.complete() = true;
    fields.carried_on() = true;
    fields.continue_code() = "SW128";
    fields.size_error() = true;
    EXPECT_TRUE(slot.*c.complete);
    EXPECT_TRUE(slot.*c.carried_on);
    EXPECT_EQ(slot.*c.continue_code, "SW128");
    EXPECT_TRUE(slot.*c.size_error);
    EXPECT_FALSE(slot.*c.other_carried_on);
  }
}

}  // namespace
}  // namespace morvalen::client
