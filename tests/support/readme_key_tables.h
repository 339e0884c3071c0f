// Reads the key tables of README.md and checks a window's key table against one: every
// key a README row names does what the row says, and every entry of the window's table
// is named by a row. The README's key cells are lists separated by ", " of key names
// ("Page Down", "wheel towards you", "left button"), each optionally after modifiers
// ("Ctrl + Home", "Ctrl or Shift + End"); "1 … 9" stands for the nine digits.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/key_table.h"

namespace qv::test {

struct TReadmeRow {
  std::string Keys;
  std::string Action;
};

inline std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The rows of the README table whose first header cell is header.
inline std::vector<TReadmeRow> ReadmeTable(const std::string& header) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/../../README.md");
  EXPECT_TRUE(in.good()) << "README.md not found";
  std::vector<TReadmeRow> rows;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line.rfind("| " + header + " |", 0) == 0;
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    std::stringstream cellStream(line.substr(1));
    std::string cell;
    while (std::getline(cellStream, cell, '|')) cells.push_back(Trim(cell));
    EXPECT_GE(cells.size(), 2u) << line;
    if (cells.size() >= 2) rows.push_back({cells[0], cells[1]});
  }
  EXPECT_FALSE(rows.empty()) << "no README table \"" << header << "\"";
  return rows;
}

// A key with the modifiers held for it.
struct TKeyPress {
  TKey Key;
  TModifiers Modifiers;
  auto operator<=>(const TKeyPress&) const = default;
};

inline const std::map<std::string, TKey>& ReadmeKeyNames() {
  static const std::map<std::string, TKey> names = {
      {"Esc", TKey::Escape},
      {"Enter", TKey::Enter},
      {"Space", TKey::Space},
      {"Page Up", TKey::PageUp},
      {"Page Down", TKey::PageDown},
      {"Home", TKey::Home},
      {"End", TKey::End},
      {"Left", TKey::Left},
      {"Up", TKey::Up},
      {"Right", TKey::Right},
      {"Down", TKey::Down},
      {"hold Ctrl and drag", TKey::Control},
      {"A", TKey::A},
      {"B", TKey::B},
      {"+", TKey::Plus},
      {"−", TKey::Minus},
      {"/", TKey::Slash},
      {"0", TKey::Digit0},
      {"wheel away from you", TKey::WheelAway},
      {"wheel towards you", TKey::WheelTowards},
      {"left button", TKey::LeftButton},
      {"right button", TKey::RightButton},
      {"middle button", TKey::MiddleButton},
  };
  return names;
}

// The presses one key cell names; an unknown name fails the test.
inline std::vector<TKeyPress> ReadmeKeyPresses(const std::string& cell) {
  std::vector<TKeyPress> out;
  size_t start = 0;
  while (start <= cell.size()) {
    size_t end = cell.find(", ", start);
    if (end == std::string::npos) end = cell.size();
    std::string phrase = cell.substr(start, end - start);
    start = end + 2;
    std::vector<TModifiers> modifiers = {0};
    if (const size_t plus = phrase.find(" + "); plus != std::string::npos) {
      const std::string mods = phrase.substr(0, plus);
      phrase = phrase.substr(plus + 3);
      if (mods == "Ctrl or Shift")
        modifiers = {kCtrl, kShift};
      else if (mods == "Ctrl")
        modifiers = {kCtrl};
      else if (mods == "Shift")
        modifiers = {kShift};
      else if (mods == "Alt")
        modifiers = {kAlt};
      else
        ADD_FAILURE() << "unknown modifiers \"" << mods << "\" in \"" << cell << "\"";
    }
    std::vector<TKey> keys;
    if (phrase == "1 … 9") {
      for (int d = 1; d <= 9; ++d) keys.push_back(TKey(int(TKey::Digit0) + d));
    } else if (auto it = ReadmeKeyNames().find(phrase); it != ReadmeKeyNames().end()) {
      keys.push_back(it->second);
    } else {
      ADD_FAILURE() << "unknown key \"" << phrase << "\" in \"" << cell << "\"";
    }
    for (TKey k : keys)
      for (TModifiers m : modifiers) out.push_back({k, m});
  }
  return out;
}

// Checks table against the README rows: rows whose key cell is in pointerRows are
// pointer gestures the window handles outside the table and are skipped; describe
// gives the README's words for a command.
template <class TCommand, class TDescribe>
void CheckAgainstReadme(std::span<const TKeyBinding<TCommand>> table,
                        const std::vector<TReadmeRow>& rows,
                        const std::set<std::string>& pointerRows, TDescribe describe) {
  std::map<TKeyPress, std::string> documented;
  for (const TReadmeRow& row : rows) {
    if (pointerRows.count(row.Keys)) continue;
    for (const TKeyPress& p : ReadmeKeyPresses(row.Keys)) {
      SCOPED_TRACE(row.Keys + " | " + row.Action);
      EXPECT_FALSE(documented.count(p)) << "named twice";
      documented[p] = row.Action;
      const std::optional<TCommand> command = FindBinding(table, p.Key, p.Modifiers);
      ASSERT_TRUE(command.has_value()) << "key " << int(p.Key) << " is bound to nothing";
      EXPECT_EQ(describe(*command), row.Action) << "key " << int(p.Key);
    }
  }
  // Every entry, pressed with the modifiers it asks for, is a documented press that
  // reaches it (an entry hidden behind an earlier one would not).
  for (const TKeyBinding<TCommand>& b : table) {
    const TKeyPress p{b.Key, b.Modifiers.Held};
    SCOPED_TRACE("entry for key " + std::to_string(int(b.Key)) + " with modifiers " +
                 std::to_string(int(b.Modifiers.Held)));
    EXPECT_TRUE(documented.count(p)) << "not in the README";
    EXPECT_EQ(FindBinding(table, p.Key, p.Modifiers), std::optional<TCommand>(b.Command));
  }
}

}  // namespace qv::test
