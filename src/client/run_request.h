#pragma once
// What a tick of the run timer asks for: nothing (wait for the next tick),
// or a request to the server. A run that cannot go on asks for the request
// that reports why. The values are the request builder's message numbers.
namespace morvalen::client {

enum class RunRequest {
  kNone = 0,
  kDeviceCode = -101,          // R100: the device code is missing
  kUpdateInformation = -102,   // R102
  kUpdateProgress = -103,      // R103
  kUpdateResult = -104,        // R104
  kScriptInformation = -202,   // R202
  kScriptProgress = -203,      // R203
  kScriptResult = -204,        // R204
  kEndOfCommunication = -301,  // R301
  kConnectFailed = -900,       // every connect attempt failed
  kStepFailed = -901,          // a tick of the run failed
  kNoUpdateCode = -902,        // the update code is missing
  kNoPrograms = -903,          // no program to update
};

// The request builder's number of the request.
constexpr int MessageNumber(RunRequest request) { return static_cast<int>(request); }

}  // namespace morvalen::client
