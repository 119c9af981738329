/*
 * Checks which parts of an UpdateRun each reset clears and which it keeps, and where the bounds of
 * the program slots lie.
 */
#include "protocol/update_run.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvalen::protocol {
namespace {

// Gives every field the resets should clear a non-default value, and gives identity and config
// fields values the resets must keep, so one run shows both sides. Slots 0, 6 and 99 cover the
// first, a middle and the last slot.
std::unique_ptr<UpdateRun> UsedRun() {
  auto run = std::make_unique<UpdateRun>();
  run->config.UpdateDefaultInfo.UPDATE_CODE = "1234567890";
  run->config.UpdateDefaultInfo.DEVICE_CODE = "0000000001";
  run->config.UpdateDefaultInfo.INIT_UPDATE = true;
  run->config.CurProgramCode = 99;
  run->UpdateProcessStatus.R102_OK = true;
  run->UpdateProcessStatus.SEND_FLAG = true;
  run->UpdateProcessStatus.SEND_CODE = "R102";
  run->UpdateProcessStatus.RECV_FLAG = true;
  run->UpdateProcessStatus.RECV_CODE = "A102";
  run->UpdateProcessStatus.UPDATE_CLOSE = true;
  run->RequestBuffer.fill('R');
  run->ResponseBuffer.fill('A');
  for (int code : {0, 6, 99}) {
    run->UpdateListInfo[code].UPDATE_ID = "U1";
    run->UpdateListInfo[code].UPDATE_FILE_SIZE = 77;
    run->ScriptListInfo[code].SCRIPT_TYPE = 9;
    run->ScriptListInfo[code].SCRIPT_MAIN_NAME = "a.ini";
    run->UpdateResultStatus[code].UpdateSuccess = true;
    run->UpdateResultStatus[code].UpdateErrorCode = "95";
    run->UpdateResultStatus[code].ScriptFileSize = 5;
  }
  run->ClientInfo.ConnectFail = true;
  return run;
}

// Takes either buffer type through an abbreviated template and is true when every byte is zero.
bool AllZero(const auto& buffer) {
  for (char c : buffer)
    if (c != '\0') return false;
  return true;
}

TEST(UpdateRunTest, ProgramInitializeClearsTheRunAndKeepsTheIdentity) {
  auto run = UsedRun();
  Program_Initialize(*run);
  EXPECT_TRUE(AllZero(run->RequestBuffer));
  EXPECT_TRUE(AllZero(run->ResponseBuffer));
  const TUpdateProcessStatus& status = run->UpdateProcessStatus;
  EXPECT_FALSE(status.R102_OK || status.SEND_FLAG || status.RECV_FLAG || status.UPDATE_CLOSE);
  EXPECT_TRUE(status.SEND_CODE.empty() && status.RECV_CODE.empty());
  // Checks every slot, not only the three that were filled.
  for (int code = 0; code < kProgramSlots; ++code) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(run->UpdateListInfo[code].UPDATE_ID.empty());
    EXPECT_EQ(run->UpdateListInfo[code].UPDATE_FILE_SIZE, 0);
    EXPECT_EQ(run->ScriptListInfo[code].SCRIPT_TYPE, 0);
    EXPECT_TRUE(run->ScriptListInfo[code].SCRIPT_MAIN_NAME.empty());
    EXPECT_FALSE(run->UpdateResultStatus[code].UpdateSuccess);
    EXPECT_TRUE(run->UpdateResultStatus[code].UpdateErrorCode.empty());
    EXPECT_EQ(run->UpdateResultStatus[code].ScriptFileSize, 0);
  }
  EXPECT_FALSE(run->ClientInfo.ConnectFail);
  // Identity and current program come from config and must be untouched.
  EXPECT_EQ(run->UpdateDefaultInfo().UPDATE_CODE, "1234567890");
  EXPECT_EQ(run->UpdateDefaultInfo().DEVICE_CODE, "0000000001");
  EXPECT_TRUE(run->UpdateDefaultInfo().INIT_UPDATE);
  EXPECT_EQ(run->config.CurProgramCode, 99);
}

TEST(UpdateRunTest, ExchangeResetClearsSendAndReceiveStateOnly) {
  auto run = UsedRun();
  ResetTelegramExchange(*run);
  const TUpdateProcessStatus& status = run->UpdateProcessStatus;
  EXPECT_FALSE(status.SEND_FLAG);
  EXPECT_TRUE(status.SEND_CODE.empty());
  EXPECT_FALSE(status.RECV_FLAG);
  EXPECT_TRUE(status.RECV_CODE.empty());
  EXPECT_TRUE(AllZero(run->RequestBuffer));
  EXPECT_TRUE(AllZero(run->ResponseBuffer));
  // R102_OK, UPDATE_CLOSE and the tables are outside the exchange reset and must survive it.
  EXPECT_TRUE(status.R102_OK);
  EXPECT_TRUE(status.UPDATE_CLOSE);
  EXPECT_EQ(run->UpdateListInfo[99].UPDATE_ID, "U1");
}

TEST(UpdateRunTest, SlotsAreTheProgramCodes0To99) {
  // Both ends of 0..99 and one value past each end.
  EXPECT_TRUE(IsProgramSlot(0));
  EXPECT_TRUE(IsProgramSlot(99));
  EXPECT_FALSE(IsProgramSlot(100));
  EXPECT_FALSE(IsProgramSlot(-1));
}

}  // namespace
}  // namespace morvalen::protocol
