// The slideshow's key table against the README's table "Slideshow key or mouse".
#include "show/show_keys.h"

#include <gtest/gtest.h>

#include "support/readme_key_tables.h"

namespace qv::test {
namespace {

// Turns a command into the wording the table comparison works with. PauseOrNext and TogglePause
// share one text, so that comparison cannot tell the two apart; a swap between them in the key
// table would go unnoticed there.
std::string Describe(TShowCommand c) {
  switch (c) {
    case TShowCommand::Close:
      return "close the slideshow";
    case TShowCommand::PauseOrNext:
    case TShowCommand::TogglePause:
      return "pause or resume (manual mode: next picture)";
    case TShowCommand::Next:
      return "next picture";
    case TShowCommand::Previous:
      return "previous picture";
    case TShowCommand::First:
      return "start again from the first picture";
    case TShowCommand::Last:
      return "the last picture";
    case TShowCommand::CloseOrPrevious:
      return "close (manual mode: previous picture)";
  }
  return "?";
}

TEST(ShowKeys, TheTableIsTheReadmes) {
  CheckAgainstReadme(ShowKeyTable(), ReadmeTable("Slideshow key or mouse"),
                     {"click on the position bar"}, Describe);
}

TEST(ShowKeys, ModifiersDoNotChangeAKey) {
  // The int casts give the braced list a single element type, which the loop needs to deduce it;
  // each value is turned back into TModifiers for the call.
  for (TModifiers m : {0, int(kShift), int(kCtrl | kAlt)}) {
    EXPECT_EQ(FindBinding(ShowKeyTable(), TKey::Right, TModifiers(m)), TShowCommand::Next);
    EXPECT_EQ(FindBinding(ShowKeyTable(), TKey::Escape, TModifiers(m)), TShowCommand::Close);
  }
  // An unbound key and None must both give a result that tests false, not some default command.
  EXPECT_FALSE(FindBinding(ShowKeyTable(), TKey::A, 0));
  EXPECT_FALSE(FindBinding(ShowKeyTable(), TKey::None, 0));
}

}  // namespace
}  // namespace qv::test
