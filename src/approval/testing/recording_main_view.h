/*
 * Keeps the main window in memory for tests: each control's text, enabled state, look, items and
 * selection, plus the result list, notices and open prompts. Presenter calls write these fields
 * and test helpers read them back. Type stands in for the operator. on_card_reader lets a test
 * step in while the card reader is opening.
 */
#pragma once
// A main window kept in memory: each control's text, enabled state, look and
// list, so tests read back exactly what the presenter set.
#include <map>
#include <string>
#include <vector>

#include "approval/main_presenter.h"
#include "platform/text_codec.h"

namespace morvalen::approval::testing {

class RecordingMainView final : public MainView {
 public:
  // A control first touched through the map starts enabled, white, bordered, with no items and no
  // selection.
  struct Control {
    std::string text;  // ANSI
    bool enabled = true;
    Background background = Background::kWhite;
    bool border = true;
    std::vector<std::string> items;
    int selection = -1;
  };

  // Indexing the map creates the entry, so reading a control the presenter never set gives the
  // defaults.
  void SetText(MainControl c, std::string_view text) override { controls[c].text = std::string(text); }
  std::string Text(MainControl c) override {
    Control& control = controls[c];
    // These two controls answer with their selected item, not their text. With no selection the
    // answer is empty, and a selection past the items throws from at().
    if (c == MainControl::kCare || c == MainControl::kReason) {
      return control.selection >= 0 ? control.items.at(static_cast<size_t>(control.selection)) : std::string();
    }
    return control.text;
  }
  void SetEnabled(MainControl c, bool enabled) override { controls[c].enabled = enabled; }
  void SetLook(MainControl c, Background background, bool border) override {
    controls[c].background = background;
    controls[c].border = border;
  }
  void SetItems(MainControl c, const std::vector<std::string>& items) override {
    controls[c].items = items;
    // New items clear the selection, so Text() of kCare or kReason is empty until Select is
    // called.
    controls[c].selection = -1;
  }
  void Select(MainControl c, int index) override { controls[c].selection = index; }
  int Selection(MainControl c) override { return controls[c].selection; }
  void AddResults(const std::vector<std::string>& lines) override {
    for (const std::string& line : lines) results.push_back(platform::AnsiToUtf8(line));
  }
  void ShowResults(const std::vector<std::string>& lines) override {
    // ShowResults replaces the list; AddResults only appends.
    results.clear();
    AddResults(lines);
  }
  void SetPendingNotice(std::string_view text) override { pending_notice = platform::AnsiToUtf8(text); }
  void HoldInputs(bool held) override { inputs_held = held; }
  void ShowCalendar(const platform::LocalDateTime&) override { calendar = true; }
  void HideCalendar() override { calendar = false; }
  void OpenCardReader() override {
    ++card_readers;
    // Runs inside the call, so the test can answer as if the reader were open.
    if (on_card_reader) on_card_reader();
  }
  // The prompt is open until the test closes it (MainPresenter::OnReceiptPromptClosed).
  void OpenReceiptPrompt(const ReceiptData& receipt) override { receipts.push_back(receipt); }
  void HideToTray() override { hidden = true; }
  void RestoreFromTray() override { hidden = false; }
  void CloseForLogout() override { logged_out = true; }

  // The operator's hand.
  void Type(MainControl c, std::string_view ansi) { controls[c].text = std::string(ansi); }
  std::string Utf8(MainControl c) { return platform::AnsiToUtf8(Text(c)); }

  std::map<MainControl, Control> controls;
  std::vector<std::string> results;  // UTF-8
  std::string pending_notice;        // UTF-8
  std::vector<ReceiptData> receipts;
  std::function<void()> on_card_reader;
  int card_readers = 0;
  bool calendar = false, hidden = false, logged_out = false, inputs_held = false;
};

}  // namespace morvalen::approval::testing
