#pragma once
// Control identifiers of the main window, stable so that tests driving the
// window from outside can name its controls.
namespace morvalen::client::win32 {

enum ControlId : int {
  kPnlMain = 100,
  kImgProgress = 110,
  kEdtProgress,
  kLblAll = 120,
  kLblAllPercent,
  kLblAllSize,
  kProgressBarAll,
  kLblNow = 130,
  kLblNowPercent,
  kLblFileCount,
  kLblNowSize,
  kProgressBarNow,
  kLblFile = 140,
  kEdtFilePath,
  kEdtFocus = 150,
  kCbMessage,
  kCbReExecute,
  kPnlLog = 160,
  kMLog,
  kPnlServer = 170,
};

}  // namespace morvalen::client::win32
