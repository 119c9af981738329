/*
 * Turns scenario INI text into a Scenario: [Login] values are copied as text converted to the
 * terminal's code page, each "Card <number>" section becomes a CardHolder under that number, and
 * the [Faults] lines of five message types are split on ";" into ordered fault sequences. Missing
 * keys read as empty text or 0. A number std::stol cannot read throws, and the try block turns
 * that into a message and nullopt, as it does for any fault text ReadFault refuses.
 */
#include "scenario.h"

#include "common/ini_file.h"
#include "platform/text_codec.h"

namespace morvalen::tools {
namespace {

// The part of the section name after this prefix is the card number, so "Card 9410123456781234"
// files the holder under "9410123456781234".
constexpr std::string_view kCardPrefix = "Card ";

std::string Value(const common::IniDocument& ini, std::string_view section, std::string_view key) {
  // A missing key reads as empty text.
  return platform::Utf8ToAnsi(ini.Get(section, key).value_or(""));
}

long Number(const common::IniDocument& ini, std::string_view section, std::string_view key) {
  std::string text = Value(ini, section, key);
  // Empty gives 0; text such as "lots" makes std::stol throw, which ParseScenario catches.
  return text.empty() ? 0 : std::stol(text);
}

// Keeps empty parts: "a||b" gives "a", "" and "b", and empty text gives one empty part, so callers
// must skip or reject them.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = text.find(separator, start)) != std::string::npos; start = bar + 1)
    parts.push_back(text.substr(start, bar - start));
  parts.push_back(text.substr(start));
  return parts;
}

CardHolder ReadCard(const common::IniDocument& ini, const std::string& section) {
  CardHolder card;
  card.student_name = Value(ini, section, "student_name");
  card.school_name = Value(ini, section, "school_name");
  card.month_support = Number(ini, section, "month_support");
  card.month_used = Number(ini, section, "month_used");
  card.after_school_used = Number(ini, section, "after_school_used");
  card.after_school_remain = Number(ini, section, "after_school_remain");
  for (int k = 0; k < approval::kCareEntitlementCount; ++k) {
    // Key entitlement<k+1> fills index k; a value without exactly five "|" fields, including a
    // missing one, leaves that entitlement at its default.
    std::vector<std::string> p = Split(Value(ini, section, "entitlement" + std::to_string(k + 1)), '|');
    if (p.size() == 5) card.entitlements[k] = {p[0], p[1], p[2], p[3], p[4]};
  }
  return card;
}

// A positive whole number, or nullopt.
std::optional<int> Positive(const std::string& text) {
  // At most nine digits keeps std::stoi within int range; zero is refused below.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  int value = std::stoi(text);
  return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// "<kind> [argument] [first N]"; nullopt when it is no fault this simulator knows.
std::optional<Fault> ReadFault(const std::string& text) {
  std::vector<std::string> words;
  for (const std::string& word : Split(text, ' '))
    if (!word.empty()) words.push_back(word);
  Fault fault;
  // "first N" is taken off the end before the kind is read: "first 1" leaves no words and is
  // refused, while in "silent first" the word before the last is "silent", so "first" stays as an
  // argument and is refused.
  if (words.size() >= 2 && words[words.size() - 2] == "first") {
    std::optional<int> first = Positive(words.back());
    if (!first) return std::nullopt;
    fault.first = *first;
    words.resize(words.size() - 2);
  }
  // A kind and at most one argument.
  if (words.empty() || words.size() > 2) return std::nullopt;
  const std::string& kind = words[0];
  const std::string arg = words.size() > 1 ? words[1] : "";
  std::optional<int> number = Positive(arg);
  if ((kind == "delay" || kind == "split" || kind == "cut") && number) {
    fault.kind = kind == "delay" ? Fault::Kind::kDelay : kind == "split" ? Fault::Kind::kSplit : Fault::Kind::kCut;
    fault.value = *number;
  } else if (kind == "garbage" && arg.empty()) {
    fault.kind = Fault::Kind::kGarbage;
  } else if (kind == "silent" && arg.empty()) {
    fault.kind = Fault::Kind::kSilent;
  } else if (kind == "lose" && arg.empty()) {
    fault.kind = Fault::Kind::kLose;
  } else if (kind == "corrupt" && arg.empty()) {
    fault.kind = Fault::Kind::kCorrupt;
  } else if (kind == "reject" && arg.size() == 2) {
    fault.kind = Fault::Kind::kReject;
    fault.code = arg;
  } else if (kind == "length" && arg.size() == 4) {
    fault.kind = Fault::Kind::kLength;
    fault.code = arg;
  } else {
    return std::nullopt;
  }
  return fault;
}

}  // namespace

std::optional<Scenario> ParseScenario(std::string_view utf8_text, std::string& error) {
  common::IniDocument ini{std::string(utf8_text)};
  Scenario s;
  s.business_number = Value(ini, "Login", "business_number");
  s.auth_number = Value(ini, "Login", "auth_number");
  s.store_name = Value(ini, "Login", "store_name");
  s.store_number = Value(ini, "Login", "store_number");
  s.telephone = Value(ini, "Login", "telephone");
  s.address = Value(ini, "Login", "address");
  try {
    for (const std::string& section : ini.Sections()) {
      // rfind at position 0 tests whether the section name starts with the prefix.
      if (section.rfind(kCardPrefix, 0) == 0) s.cards[section.substr(kCardPrefix.size())] = ReadCard(ini, section);
    }
    // Only these five message types are read; other keys in [Faults] are ignored.
    for (const char* type : {"0100", "0200", "0500", "0600", "0700"}) {
      std::string text = Value(ini, "Faults", type);
      if (text.empty()) continue;
      for (const std::string& part : Split(text, ';')) {
        std::optional<Fault> fault = ReadFault(part);
        if (!fault) {
          // The message quotes the whole line, so the refused part appears in it.
          error = "unknown fault for " + std::string(type) + ": " + text;
          return std::nullopt;
        }
        s.faults[type].push_back(*fault);
      }
    }
  } catch (const std::exception& e) {
    error = std::string("not a number where one belongs: ") + e.what();
    return std::nullopt;
  }
  return s;
}

}  // namespace morvalen::tools
