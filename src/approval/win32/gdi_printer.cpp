/*
 * Draws a receipt in millimetre coordinates on a GDI device context, either the default Windows
 * printer or a 24-bit page bitmap written out as a BMP file. GdiPrinter holds the DC, the current
 * font and its selection, converts millimetres to device units with the DC's dots per inch, and
 * records the last failure in error_. Callers start a document, then set fonts, print text and
 * draw rectangles, then end or abort it. Every drawing call fails with "No print job" before a
 * document is started.
 */
#include "approval/win32/gdi_printer.h"

#include <winspool.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/win32/fonts.h"

namespace morvalen::approval::win32 {
namespace {

using platform::win32::AnsiToWide;

constexpr double kMmPerInch = 25.4;
constexpr int kBitmapDpi = 203;  // 8 dots a millimetre, as receipt printers have
// At 203 dpi the page is lround(80 × 203 / 25.4) = 639 by lround(240 × 203 / 25.4) = 1918 pixels.
constexpr int kBitmapWidthMm = 80, kBitmapHeightMm = 240;

// Fetches the system's text for an error code with trailing line breaks and blanks removed; the
// system-allocated buffer is freed with LocalFree.
std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n && text ? std::wstring(text, n) : L"";
  if (text) ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  return platform::win32::WideToAnsi(wide);
}

}  // namespace

GdiPrinter::~GdiPrinter() { Release(); }

// GetLastError is read first, before anything else can overwrite it; returning false lets callers
// write `return Fail(...)`.
bool GdiPrinter::Fail(std::string_view what) {
  DWORD code = ::GetLastError();
  error_ = std::string(what);
  std::string reason = code ? ErrorText(code) : std::string();
  if (!reason.empty()) error_ += " - " + reason;
  return false;
}

// Order matters: the font selection is undone before the font is deleted, and both before the DC
// goes.
void GdiPrinter::Release() {
  font_selection_.reset();
  font_.reset();
  dc_.reset();
}

// Rounds to the nearest device unit: 10 mm at 203 dpi is 79.9, giving 80.
int GdiPrinter::ToX(double mm) const { return static_cast<int>(std::lround(mm * dpi_x_ / kMmPerInch)); }
int GdiPrinter::ToY(double mm) const { return static_cast<int>(std::lround(mm * dpi_y_ / kMmPerInch)); }

bool GdiPrinter::SetFont(std::string_view face, int points, bool bold) {
  if (!dc_) return Fail("No print job");
  const std::wstring wide_face = AnsiToWide(face);
  // A negative height asks for character height in device units: 10 points at 600 dpi gives -83.
  HFONT font = ui::win32::MakeFont({.face = wide_face.c_str(),
                                    .height = -::MulDiv(points, dpi_y_, 72),
                                    .weight = bold ? FW_BOLD : FW_NORMAL,
                                    .charset = HANGUL_CHARSET,
                                    .quality = DEFAULT_QUALITY,
                                    .pitch_and_family = FIXED_PITCH | FF_MODERN});
  if (!font) return Fail("Font error");
  // The old selection is undone before the new font is selected, and only then is the previous
  // font released, so a font is never deleted while selected.
  font_selection_.reset();
  font_selection_.emplace(dc_.get(), font);
  font_.reset(font);
  return true;
}

// Measures in device units and converts back to millimetres; gives 0 with no document open.
double GdiPrinter::TextWidth(std::string_view text) {
  if (!dc_) return 0;
  std::wstring wide = AnsiToWide(text);
  SIZE size{};
  ::GetTextExtentPoint32W(dc_.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx * kMmPerInch / dpi_x_;
}

bool GdiPrinter::PrintText(double x, double y, std::string_view text) {
  if (!dc_) return Fail("No print job");
  std::wstring wide = AnsiToWide(text);
  ::SetBkMode(dc_.get(), TRANSPARENT);
  if (!::TextOutW(dc_.get(), ToX(x), ToY(y), wide.c_str(), static_cast<int>(wide.size()))) return Fail("Text error");
  return true;
}

bool GdiPrinter::Rectangle(double left, double top, double right, double bottom) {
  if (!dc_) return Fail("No print job");
  // Selects the null brush for a hollow outline; the guard puts the previous brush back on return.
  platform::win32::SelectGuard hollow(dc_.get(), ::GetStockObject(NULL_BRUSH));
  return ::Rectangle(dc_.get(), ToX(left), ToY(top), ToX(right), ToY(bottom)) ? true : Fail("Rectangle error");
}

bool DefaultPrinter::StartDocument() {
  error_.clear();
  DWORD size = 0;
  ::GetDefaultPrinterW(nullptr, &size);
  std::vector<wchar_t> name(size + 1, L'\0');
  if (size == 0 || !::GetDefaultPrinterW(name.data(), &size)) return Fail("No default printer");
  dc_.reset(::CreateDCW(L"WINSPOOL", name.data(), nullptr, nullptr));
  if (!dc_) return Fail("Printer not available");
  dpi_x_ = ::GetDeviceCaps(dc_.get(), LOGPIXELSX);
  dpi_y_ = ::GetDeviceCaps(dc_.get(), LOGPIXELSY);
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = L"vardo2 receipt";
  if (::StartDocW(dc_.get(), &doc) <= 0) return Fail("Print job refused");
  // A document holds a single page, opened here and closed in EndDocument.
  if (::StartPage(dc_.get()) <= 0) return Fail("Print page refused");
  return true;
}

bool DefaultPrinter::EndDocument() {
  // EndDoc runs only if EndPage succeeded; the DC and font are released on either outcome.
  bool ok = ::EndPage(dc_.get()) > 0 && ::EndDoc(dc_.get()) > 0;
  if (!ok) Fail("Print job failed");
  Release();
  return ok;
}

void DefaultPrinter::AbortDocument() {
  if (dc_) ::AbortDoc(dc_.get());
  Release();
}

bool BitmapPrinter::StartDocument() {
  error_.clear();
  dpi_x_ = dpi_y_ = kBitmapDpi;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  // A negative height makes the DIB top-down, so y grows downward as it does on the printer page.
  info.bmiHeader.biWidth = ToX(kBitmapWidthMm);
  info.bmiHeader.biHeight = -ToY(kBitmapHeightMm);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  dc_.reset(::CreateCompatibleDC(nullptr));
  // If the DC cannot be made, bitmap_ stays empty and the same failure is reported.
  if (dc_) bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
  if (!bitmap_) return Fail("Page bitmap refused");
  bitmap_selection_.emplace(dc_.get(), bitmap_.get());
  RECT page{0, 0, info.bmiHeader.biWidth, -info.bmiHeader.biHeight};
  ::FillRect(dc_.get(), &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  return true;
}

bool BitmapPrinter::EndDocument() {
  BITMAP bm{};
  ::GetObjectW(bitmap_.get(), sizeof bm, &bm);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = bm.bmWidth;
  // Negative height keeps the file top-down, matching the rows copied from bits_.
  header.biHeight = -bm.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = 24;
  // Image size is the row length in bytes times the number of rows.
  DWORD image = static_cast<DWORD>(bm.bmWidthBytes * bm.bmHeight);
  // The "BM" signature of a bitmap file; pixel data starts right after the two headers.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + image;
  ::GdiFlush();
  std::ofstream out(std::filesystem::path(path_), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(static_cast<const char*>(bits_), image);
  bool ok = static_cast<bool>(out);
  if (!ok) error_ = "Receipt image not written";
  // Frees bitmap and DC whether or not the file was written; error_ tells which.
  AbortDocument();
  return ok;
}

void BitmapPrinter::AbortDocument() {
  bitmap_selection_.reset();
  bitmap_.reset();
  bits_ = nullptr;
  Release();
}

}  // namespace morvalen::approval::win32
