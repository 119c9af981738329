#pragma once
// The receipt printer through GDI: the default printer, or (for people to look
// at a receipt without paper) a bitmap file of the page drawn the same way.
// Millimetres become device units by the device's resolution.
#include <optional>
#include <string>

#include "approval/window_ports.h"
#include "approval/win32/message_window.h"
#include "platform/win32/unique_gdi.h"

namespace morvalen::approval::win32 {

class GdiPrinter : public Printer {
 public:
  ~GdiPrinter() override;

  bool SetFont(std::string_view face, int points, bool bold) override;
  double TextWidth(std::string_view text) override;
  bool PrintText(double x, double y, std::string_view text) override;
  bool Rectangle(double left, double top, double right, double bottom) override;
  std::string LastError() const override { return error_; }

 protected:
  // Records the reason of the last failed call (Win32 error text) and returns false.
  bool Fail(std::string_view what);
  void Release();
  int ToX(double mm) const;
  int ToY(double mm) const;

  // Declared so that the font is put out of the device context before either is deleted.
  platform::win32::UniqueDc dc_;
  platform::win32::UniqueFont font_;
  std::optional<platform::win32::SelectGuard> font_selection_;
  int dpi_x_ = 0, dpi_y_ = 0;
  std::string error_;
};

// Prints one document on the system's default printer.
class DefaultPrinter final : public GdiPrinter {
 public:
  bool StartDocument() override;
  bool EndDocument() override;
  void AbortDocument() override;
};

// Draws the page into a white bitmap of 80 x 240 mm at 8 dots a millimetre
// and writes it as a .bmp file when the document ends.
class BitmapPrinter final : public GdiPrinter {
 public:
  explicit BitmapPrinter(std::wstring path) : path_(std::move(path)) {}
  bool StartDocument() override;
  bool EndDocument() override;
  void AbortDocument() override;

 private:
  std::wstring path_;
  platform::win32::UniqueBitmap bitmap_;
  std::optional<platform::win32::SelectGuard> bitmap_selection_;
  void* bits_ = nullptr;
};

}  // namespace morvalen::approval::win32
