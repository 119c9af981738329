#pragma once
// Records of an update run: progress flags, the raw telegrams and their
// field-by-field forms, and the per-program tables (one slot per program
// code 0..99). Text fields hold ANSI code-page bytes.
#include <array>
#include <cstdint>
#include <string>

#include "common/managed_programs.h"
#include "protocol/telegram_layout.h"

namespace morvalen::protocol {

using common::kProgramSlots;

// Progress flags of the update run.
struct TUpdateProcessStatus {
  bool R100_OK = false;  // the update code passed its check
  bool R101_OK = false, R102_OK = false, R103_OK = false, R104_OK = false;
  bool R202_OK = false, R203_OK = false, R204_OK = false;
  bool R301_OK = false;
  bool SEND_FLAG = false;   // a request was written and its answer is outstanding
  std::string SEND_CODE;    // message type of the last request written ("R102")
  bool RECV_FLAG = false;   // a response line arrived since the last buffer reset
  std::string RECV_CODE;    // characters 2 to 5 of the last response line ("A102")
  bool PROGRAM_CHECK = false;
  bool UPDATE_CLOSE = false;  // the server acknowledged the end of communication
};

// The raw telegrams exactly as written to and read from the server.
using TRequest_Buffer = std::array<char, kRequestSize>;
using TResponse_Buffer = std::array<char, kResponseSize>;

// A request telegram as one text per field, in wire order.
struct TRequest_AnsiStr {
  std::string STX, MSG_TYPE, UPDATE_CODE, DEVICE_CODE, PROGRAM_CODE, PROGRAM_VERS, RESULT_CODE,
      UPDATE_ID, SCRIPT_ID, BUSINESS_NO, REMARK_01, REMARK_02, REMARK_03, ETX;
};

// A response telegram as one text per field, in wire order.
struct TResponse_AnsiStr {
  std::string STX, MSG_TYPE, UPDATE_CODE, DEVICE_CODE, PROGRAM_CODE, PROGRAM_VERS, RESULT_CODE,
      UPDATE_ID, UPDATE_TYPE, UPDATE_RUN, UPDATE_PERM, UPDATE_MODE, UPDATE_COUNT, UPDATE_SIZE,
      SCRIPT_ID, SCRIPT_TYPE, SCRIPT_RUN, SCRIPT_PERM, SCRIPT_MODE, SCRIPT_COUNT, SCRIPT_SIZE,
      BUSINESS_NO, REMARK_01, REMARK_02, REMARK_03, ETX;
};

// The members of the two records in the order of kRequestLayout and
// kResponseLayout, so that code can walk a record together with its layout.
inline constexpr std::array<std::string TRequest_AnsiStr::*, kRequestLayout.size()> kRequestMembers{
    &TRequest_AnsiStr::STX,         &TRequest_AnsiStr::MSG_TYPE,     &TRequest_AnsiStr::UPDATE_CODE,
    &TRequest_AnsiStr::DEVICE_CODE, &TRequest_AnsiStr::PROGRAM_CODE, &TRequest_AnsiStr::PROGRAM_VERS,
    &TRequest_AnsiStr::RESULT_CODE, &TRequest_AnsiStr::UPDATE_ID,    &TRequest_AnsiStr::SCRIPT_ID,
    &TRequest_AnsiStr::BUSINESS_NO, &TRequest_AnsiStr::REMARK_01,    &TRequest_AnsiStr::REMARK_02,
    &TRequest_AnsiStr::REMARK_03,   &TRequest_AnsiStr::ETX};

inline constexpr std::array<std::string TResponse_AnsiStr::*, kResponseLayout.size()> kResponseMembers{
    &TResponse_AnsiStr::STX,          &TResponse_AnsiStr::MSG_TYPE,     &TResponse_AnsiStr::UPDATE_CODE,
    &TResponse_AnsiStr::DEVICE_CODE,  &TResponse_AnsiStr::PROGRAM_CODE, &TResponse_AnsiStr::PROGRAM_VERS,
    &TResponse_AnsiStr::RESULT_CODE,  &TResponse_AnsiStr::UPDATE_ID,    &TResponse_AnsiStr::UPDATE_TYPE,
    &TResponse_AnsiStr::UPDATE_RUN,   &TResponse_AnsiStr::UPDATE_PERM,  &TResponse_AnsiStr::UPDATE_MODE,
    &TResponse_AnsiStr::UPDATE_COUNT, &TResponse_AnsiStr::UPDATE_SIZE,  &TResponse_AnsiStr::SCRIPT_ID,
    &TResponse_AnsiStr::SCRIPT_TYPE,  &TResponse_AnsiStr::SCRIPT_RUN,   &TResponse_AnsiStr::SCRIPT_PERM,
    &TResponse_AnsiStr::SCRIPT_MODE,  &TResponse_AnsiStr::SCRIPT_COUNT, &TResponse_AnsiStr::SCRIPT_SIZE,
    &TResponse_AnsiStr::BUSINESS_NO,  &TResponse_AnsiStr::REMARK_01,    &TResponse_AnsiStr::REMARK_02,
    &TResponse_AnsiStr::REMARK_03,    &TResponse_AnsiStr::ETX};

// The update the server offers for one program.
//
// Tollink's record has no upload selector: Tollink never writes
// UPDATE_GET_CODE and its R104 leaves SCRIPT_ID blank whatever it holds.
struct TUpdateListInfo {
  std::string UPDATE_ID;  // from A102, trimmed; sent back in R103 and R104
  std::string UPDATE_LOCAL_PATH, UPDATE_SERVER_PATH, UPDATE_CLIENT_PATH;
  std::int32_t UPDATE_FILE_COUNT = 0;
  std::int64_t UPDATE_FILE_SIZE = 0;
  std::int32_t UPDATE_USED = 0;
  std::string UPDATE_MAIN_NAME;
  std::string UPDATE_LOCAL_VERS;
  std::string UPDATE_SERVER_VERS;  // file version of the main file once replaced; sent in R104
  std::string UPDATE_GET_CODE;     // Tollex only: four-digit upload selector, sent in R104
};

// The script the server offers for one program.
struct TScriptListInfo {
  std::string SCRIPT_ID;
  std::int32_t SCRIPT_TYPE = 0;
  std::string SCRIPT_INI_NAME, SCRIPT_INI_PATH, SCRIPT_INI_GROUP, SCRIPT_INI_FIELD, SCRIPT_INI_VALUE,
      SCRIPT_FILE_NAME, SCRIPT_FILE_LOCAL_PATH, SCRIPT_FILE_SERVER_PATH, SCRIPT_FILE_CLIENT_PATH;
  std::int32_t SCRIPT_FILE_COUNT = 0;
  std::int64_t SCRIPT_FILE_SIZE = 0;
  std::int32_t SCRIPT_USED = 0;
  std::string SCRIPT_MAIN_NAME;
  std::string SCRIPT_LOCAL_VERS, SCRIPT_ALREADY;
  std::string SCRIPT_SERVER_VERS;
  std::int32_t SCRIPT_COUNT = 0;
};

// The outcome for one program: read by the result telegrams and the report.
struct TUpdateResultStatus {
  bool UpdateOn = false;
  bool UpdateComplete = false;
  bool UpdateNotExist = false;  // SW128
  bool UpdateAlready = false;   // SW129
  bool UpdateContinue = false;  // the update step ended without a download
  std::string UpdateContinueCode, UpdateContinueMsg;
  bool UpdateSizeError = false;
  std::string UpdateSizeErrorCode, UpdateSizeErrorMsg;
  std::int32_t UpdateFileCount = 0;
  std::int64_t UpdateFileSize = 0;
  bool UpdateSuccess = false;  // R104 carried the success code
  std::int32_t UpdateRegOCXCount = 0, UpdateRegOCXPass = 0, UpdateRegOCXSuccess = 0,
               UpdateRegOCXFail = 0;

  bool ScriptOn = false;
  bool ScriptComplete = false;
  bool ScriptNotExist = false;  // SW225
  bool ScriptAlready = false;   // SW226
  bool ScriptContinue = false;
  std::string ScriptContinueCode, ScriptContinueMsg;
  bool ScriptSizeError = false;  // an item of the script failed (files, sizes or INI items)
  std::string ScriptSizeErrorCode, ScriptSizeErrorMsg;
  bool ScriptIniError = false;
  std::string ScriptIniErrorCode, ScriptIniErrorMsg;
  std::int32_t ScriptIniCount = 0;
  std::int32_t ScriptFileCount = 0;
  std::int64_t ScriptFileSize = 0;

  bool UpdateError = false;
  std::string UpdateErrorCode, UpdateErrorMsg;  // "90".."95", or the code of a failed R301
};

}  // namespace morvalen::protocol
