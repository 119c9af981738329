/*
 * Holds the fixed step numbers, texts, result requests, nothing-to-do codes and report labels of
 * the update and script phases. StepsOf hands out a reference to one of two constants that live as
 * long as the program.
 */
#include "client/run_phase.h"

namespace morvalen::client {
namespace {

// The values follow PhaseSteps' field order: progress step, result step, stopped text, skip log,
// result text, result log, request, three quiet codes, then the two report labels.
constexpr PhaseSteps kUpdateSteps{6,
                                  8,
                                  "업데이트 진행 중지  ",
                                  "] - Update Skip(",
                                  "업데이트 결과 전송  ",
                                  "] - Request Update Result(",
                                  RunRequest::kUpdateResult,
                                  {"SW127", "SW128", "SW129"},
                                  "업데이트 결과 : ",
                                  "업데이트 내용 : "};
constexpr PhaseSteps kScriptSteps{10,
                                  12,
                                  "스크립트 진행 중지  ",
                                  "] - Script Skip(",
                                  "스크립트 결과 전송  ",
                                  "] - Request Script Result(",
                                  RunRequest::kScriptResult,
                                  {"SW224", "SW225", "SW226"},
                                  "스크립트 결과 : ",
                                  "스크립트 내용 : "};

}  // namespace

// Any phase other than kUpdate yields the script steps.
const PhaseSteps& StepsOf(RunPhase phase) { return phase == RunPhase::kUpdate ? kUpdateSteps : kScriptSteps; }

}  // namespace morvalen::client
