/*
 * Checks the settings panel both as a store and as an editor. A project put in with SetProject
 * must come back from Settings and Package value for value and without a Changed signal, while an
 * act on a control must change its setting and raise the signal. Controls are found by object
 * name, so renaming one in the panel breaks the tests that look for it. Every test builds its own
 * panel, several of them one per case, so no test starts from what another left behind.
 */
#include "maker/settings_panel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <set>

#include "app/settings_json.h"
#include "maker/color_button.h"
#include "maker/effect_chooser.h"

namespace qv::maker {
namespace {

// Finds a control by type and object name. ASSERT_NE cannot be used in a function that returns a
// value, so a missing control is recorded as a failure with its name and null still goes back to
// the caller.
template <class W>
W* Find(TSettingsPanel& panel, const char* name) {
  W* w = panel.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Every value away from the defaults, and values no control offers (they must come
// back as they were).
TSSExeSettings Unusual() {
  TSSExeSettings s;
  s.Name = "SSExe";
  s.SS_StartupPage = false;
  s.SS_Caption = "Family 家庭 2024";
  // Both kinds of line end stand in one text: loading must not turn them into one kind, although
  // text entered in the panel is stored with CR LF.
  s.SS_Description = "first line\nsecond line\r\nthird";
  s.SS_ViewButton = false;
  s.SS_ExportButton = true;
  // The top bit is set, so the value is negative as an int32_t; it must come back bit for bit.
  s.SS_BColor = int32_t(0x80000005);  // a system colour
  s.SS_DelayTime = 0;
  s.SS_RandomPlay = true;
  s.SS_Stretch = true;
  s.SS_Smooth = false;
  s.SS_UseEffects = false;
  s.SS_UseRepeat = false;
  s.SS_Music = 7;
  s.SS_TransitionalTime = 90;
  s.SS_UseText = false;
  s.SS_Text = "($C1)\r\n($H2) ($E)";
  s.SS_TextAlign = 3;
  s.SS_TextPosition = 9;
  s.SS_TextShadow = false;
  s.SS_TextColor = 0x123456;
  s.SS_TextX = 25;
  s.SS_TextY = -7000;
  s.SS_TextBackground = true;
  s.SS_TextBackgroundColor = 0x00FF00;
  s.SS_TextRound = false;
  s.SS_TextFont = "No Such Face";
  s.SS_TextStyle.Include(fsItalic);
  s.SS_TextStyle.Include(fsStrikeOut);
  s.SS_TextSize = 33;
  s.SS_TextTrans = 150;
  // Out of order, with a blank, a duplicate and an entry that is no number. The chooser's set of
  // checked effects could not rebuild this text, so the panel has to give back the loaded one as
  // long as nothing is changed.
  s.SS_EffectList = "5\r\n 3\r\n3\r\nx";
  s.FullBKColor = 0xABCDEF;
  s.BestFitWhenOpen = 5;
  s.MouseWheelFunction = 4;
  return s;
}

TEST(SettingsPanel, ShowsAProjectAndGivesItBackUnchangedWithoutSignal) {
  project::TPackageOptions secret;
  secret.Compress = true;
  secret.Encrypted = true;
  secret.Cipher = "Gost";
  secret.Mode = 4;
  secret.Thumbnail = "/home/a/start.jpg";
  secret.Thin = true;
  struct Case {
    const char* what;
    TSSExeSettings settings;
    project::TPackageOptions package;
  } cases[] = {
      {"defaults", DefaultShowSettings(), project::TPackageOptions()},
      {"unusual", Unusual(), secret},
      {"all zero", TSSExeSettings(), project::TPackageOptions()},
  };
  // One panel takes the projects in turn, so a value left over from the project before would show
  // up in the comparison. Before the first load it must already hold the defaults.
  TSettingsPanel panel;
  EXPECT_EQ(panel.Settings(), DefaultShowSettings());
  EXPECT_EQ(panel.Package(), project::TPackageOptions());
  QSignalSpy changed(&panel, &TSettingsPanel::Changed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.SetProject(c.settings, c.package);
    EXPECT_EQ(panel.Settings(), c.settings) << SettingsToJson(panel.Settings()).dump(1);
    EXPECT_EQ(panel.Package(), c.package);
    EXPECT_EQ(changed.count(), 0);
  }
  // A value no choice offers is shown only while its project is.
  EXPECT_EQ(Find<QComboBox>(panel, "Music")->count(), 3);
  // The last project of the loop, "all zero", has added a third entry to the music choices;
  // loading the defaults must take it away again.
  panel.SetProject(DefaultShowSettings(), {});
  EXPECT_EQ(Find<QComboBox>(panel, "Music")->count(), 2);
  // The password is never taken from a project: the fields start empty.
  EXPECT_EQ(Find<QLineEdit>(panel, "Password")->text(), "");
}

TEST(SettingsPanel, EachControlChangesItsSettingAndSignals) {
  struct Case {
    const char* what;
    std::function<void(TSettingsPanel&)> act;
    std::function<bool(const TSSExeSettings&, const project::TPackageOptions&)> holds;
  } cases[] = {
      {"title typed",
       [](TSettingsPanel& p) { QTest::keyClicks(Find<QLineEdit>(p, "Title"), "Trip"); },
       [](auto& s, auto&) { return s.SS_Caption == "Trip"; }},
      {"description lines use CR LF",
       [](TSettingsPanel& p) { Find<QPlainTextEdit>(p, "Description")->setPlainText("a\nb"); },
       [](auto& s, auto&) { return s.SS_Description == "a\r\nb"; }},
      {"start page off", [](TSettingsPanel& p) { Find<QCheckBox>(p, "StartupPage")->click(); },
       [](auto& s, auto&) { return !s.SS_StartupPage; }},
      {"by hand", [](TSettingsPanel& p) { Find<QSpinBox>(p, "DelayTime")->setValue(0); },
       [](auto& s, auto&) { return s.SS_DelayTime == 0; }},
      {"music shuffled", [](TSettingsPanel& p) { Find<QComboBox>(p, "Music")->setCurrentIndex(1); },
       [](auto& s, auto&) { return s.SS_Music == 2; }},
      {"transition speed",
       [](TSettingsPanel& p) { Find<QSpinBox>(p, "TransitionalTime")->setValue(4); },
       [](auto& s, auto&) { return s.SS_TransitionalTime == 4; }},
      {"caption template",
       [](TSettingsPanel& p) { Find<QPlainTextEdit>(p, "Text")->setPlainText("($A)\n($B)"); },
       [](auto& s, auto&) { return s.SS_Text == "($A)\r\n($B)"; }},
      {"font face",
       [](TSettingsPanel& p) { Find<QComboBox>(p, "TextFont")->setEditText("DejaVu Sans"); },
       [](auto& s, auto&) { return s.SS_TextFont == "DejaVu Sans"; }},
      {"bold and underlined",
       [](TSettingsPanel& p) {
         // A click toggles, so this relies on both boxes being off in the defaults. Bold is bit 0
         // and underline bit 2, together 0b0101.
         Find<QCheckBox>(p, "TextBold")->click();
         Find<QCheckBox>(p, "TextUnderline")->click();
       },
       [](auto& s, auto&) { return s.SS_TextStyle.Bits == 0b0101; }},
      {"top centre",
       [](TSettingsPanel& p) { Find<QComboBox>(p, "TextPosition")->setCurrentIndex(1); },
       [](auto& s, auto&) { return s.SS_TextPosition == 1; }},
      {"centred lines",
       [](TSettingsPanel& p) { Find<QComboBox>(p, "TextAlign")->setCurrentIndex(1); },
       [](auto& s, auto&) { return s.SS_TextAlign == 1; }},
      {"opacity", [](TSettingsPanel& p) { Find<QSpinBox>(p, "TextTrans")->setValue(40); },
       [](auto& s, auto&) { return s.SS_TextTrans == 40; }},
      {"offset", [](TSettingsPanel& p) { Find<QSpinBox>(p, "TextY")->setValue(12); },
       [](auto& s, auto&) { return s.SS_TextY == 12; }},
      {"browser zoom: fit width",
       [](TSettingsPanel& p) { Find<QComboBox>(p, "BestFitWhenOpen")->setCurrentIndex(3); },
       [](auto& s, auto&) { return s.BestFitWhenOpen == 3; }},
      {"wheel zooms",
       [](TSettingsPanel& p) { Find<QComboBox>(p, "MouseWheelFunction")->setCurrentIndex(1); },
       [](auto& s, auto&) { return s.MouseWheelFunction == 1; }},
      {"compressed, encrypted with Twofish mode 3, thin",
       [](TSettingsPanel& p) {
         // Encrypted is clicked before the cipher is chosen because the cipher is greyed out until
         // then, the order a user has to follow too.
         Find<QCheckBox>(p, "Compress")->click();
         Find<QCheckBox>(p, "Encrypted")->click();
         Find<QComboBox>(p, "Cipher")->setCurrentIndex(1);
         Find<QComboBox>(p, "Mode")->setCurrentIndex(3);
         Find<QRadioButton>(p, "Thin")->click();
       },
       [](auto&, auto& pk) {
         return pk.Compress && pk.Encrypted && pk.Cipher == "Twofish" && pk.Mode == 3 && pk.Thin;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new panel for each case, so the value tested comes from this one act and not from the case
    // before.
    TSettingsPanel panel;
    QSignalSpy changed(&panel, &TSettingsPanel::Changed);
    c.act(panel);
    EXPECT_TRUE(c.holds(panel.Settings(), panel.Package()));
    // The number of signals is left open: typing "Trip" changes the text four times, a click on a
    // box once.
    EXPECT_GT(changed.count(), 0);
  }
}

// Controls that do nothing in the present state are greyed out.
TEST(SettingsPanel, DependentControlsFollowTheirSwitch) {
  struct Case {
    const char* switchName;
    const char* dependent;
    bool enabledAtDefaults;
  } cases[] = {
      {"StartupPage", "ExportButton", true}, {"UseEffects", "EffectChooser", true},
      {"UseText", "TextPosition", true},     {"TextBackground", "TextBackgroundColor", false},
      {"Encrypted", "PasswordAgain", false}, {"Encrypted", "Cipher", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dependent);
    TSettingsPanel panel;
    // Looked up as a plain QWidget because the dependents are of different classes. isEnabled() is
    // also false inside a disabled parent, so the panel may grey out the control itself or a
    // container around it.
    QWidget* dependent = Find<QWidget>(panel, c.dependent);
    EXPECT_EQ(dependent->isEnabled(), c.enabledAtDefaults);
    // One click flips the switch from whatever state it starts in, so the same two checks serve
    // switches that are on by default and those that are off.
    Find<QCheckBox>(panel, c.switchName)->click();
    EXPECT_EQ(dependent->isEnabled(), !c.enabledAtDefaults);
  }
}

TEST(SettingsPanel, ByHandIsShownInWords) {
  TSettingsPanel panel;
  auto* delay = Find<QSpinBox>(panel, "DelayTime");
  delay->setValue(0);
  // text() is what the box displays, so a bare "0" or a number with a unit would fail here.
  EXPECT_EQ(delay->text(), "By hand");
}

TEST(SettingsPanel, ChooserMakesTheEffectList) {
  TSSExeSettings s = DefaultShowSettings();
  // Given in descending order on purpose: after the first change the list is written anew from the
  // checked set, as 2, 7, 9.
  s.SS_EffectList = "9\r\n2";
  TSettingsPanel panel;
  panel.SetProject(s, {});
  auto* chooser = Find<TEffectChooser>(panel, "EffectChooser");
  EXPECT_EQ(chooser->Checked(), (std::set<int>{2, 9}));
  QSignalSpy changed(&panel, &TSettingsPanel::Changed);

  // A click on an effect's box adds it; the list is in ascending order.
  QTreeWidget* tree = chooser->Tree();
  QTreeWidgetItem* item = nullptr;
  // Walks families and effects alike. The dot and blank after the number keep an effect numbered
  // 70 or more from matching.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).startsWith("7. ")) item = *it;
  ASSERT_NE(item, nullptr);
  item->setCheckState(0, Qt::Checked);
  EXPECT_EQ(panel.Settings().SS_EffectList, "2\r\n7\r\n9");
  EXPECT_GT(changed.count(), 0);

  // "None of this kind" on a wipe clears every wipe, "All of this kind" checks them.
  chooser->SetCurrentEffect(2);
  // This button clears the effects of every family, 7 and 9 included, so the list becomes empty.
  // The current effect stays 2, and that tells the family button below which kind to check: the
  // wipes 2 to 5.
  Find<QPushButton>(panel, "EffectsNone")->click();
  EXPECT_EQ(panel.Settings().SS_EffectList, "");
  Find<QPushButton>(panel, "FamilyAll")->click();
  EXPECT_EQ(panel.Settings().SS_EffectList, "2\r\n3\r\n4\r\n5");
  // A family's own box works the same way.
  item->parent()->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(chooser->Checked().count(7));
  // Checking the box of another family has not moved the selection from effect 2, so the wipes are
  // cleared and effect 7 stays checked.
  Find<QPushButton>(panel, "FamilyNone")->click();
  EXPECT_FALSE(chooser->Checked().count(2));
  EXPECT_TRUE(chooser->Checked().count(7));
  // The default list names all the effects of the chooser in ascending order, so checking
  // everything must give exactly its text.
  Find<QPushButton>(panel, "EffectsAll")->click();
  EXPECT_EQ(panel.Settings().SS_EffectList, DefaultShowSettings().SS_EffectList);
}

TEST(SettingsPanel, PasswordIsRefusedAtOnceWhenItCannotBeUsed) {
  struct Case {
    const char* what;
    bool encrypted;
    const char *first, *second;
    // What Password() must return: a value only when encryption is on and both entries are usable
    // and equal. Differing entries are no problem while encryption is off. Positions in the
    // messages count characters from 1, not bytes: after "abc" the bad character is at 4, after
    // "ab" at 3.
    std::optional<std::string> password;
    const char* problemHas;  // "" no problem
  } cases[] = {
      {"not encrypted", false, "abc", "xyz", std::nullopt, ""},
      {"good", true, "s3cret 密码", "s3cret 密码", "s3cret 密码", ""},
      {"empty", true, "", "", std::nullopt, "twice"},
      {"not confirmed yet", true, "abc", "", std::nullopt, "again"},
      {"entries differ", true, "abc", "abd", std::nullopt, "differ"},
      {"character 4 cannot be stored", true, "abc\xF0\x9F\x98\x80", "abc\xF0\x9F\x98\x80",
       std::nullopt, "The password has characters a show cannot store (at 4)"},
      {"second entry cannot be stored", true, "abc", "ab\xE2\x82\xA9", std::nullopt,
       "The second entry has characters a show cannot store (at 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSettingsPanel panel;
    if (c.encrypted) Find<QCheckBox>(panel, "Encrypted")->click();
    // Typed in: insert() acts as the keyboard does (QTest types ASCII only).
    Find<QLineEdit>(panel, "Password")->insert(QString::fromUtf8(c.first));
    Find<QLineEdit>(panel, "PasswordAgain")->insert(QString::fromUtf8(c.second));
    EXPECT_EQ(panel.Password(), c.password);
    const std::string problem = panel.PasswordProblem();
    if (*c.problemHas == 0) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problemHas), std::string::npos) << problem;
      // Said beside the fields as it is typed, without the secret itself.
      EXPECT_EQ(Find<QLabel>(panel, "PasswordProblem")->text().toStdString(), problem);
      // The message must not contain the first entry. An empty entry would be found in any text at
      // position 0, so "\x01", which no message has, is searched for instead.
      EXPECT_EQ(problem.find(c.first[0] ? c.first : "\x01"), std::string::npos);
    }
  }
}

TEST(SettingsPanel, InsertMenuOffersEveryPlaceholderAtTheCursor) {
  TSettingsPanel panel;
  auto* text = Find<QPlainTextEdit>(panel, "Text");
  auto* insert = Find<QToolButton>(panel, "InsertPlaceholder");
  ASSERT_NE(insert->menu(), nullptr);
  // Keyed by the code that is inserted, which the action carries as its data. The menu has two
  // levels: the groups first, the placeholders in their submenus.
  std::map<QString, QAction*> actions;
  for (QAction* group : insert->menu()->actions())
    for (QAction* a : group->menu()->actions()) actions[a->data().toString()] = a;
  std::set<QString> expected = {"($A)", "($B)", "($C1)", "($C2)", "($C3)", "($E)", "($F)",
                                "($G)", "($I)", "($J)",  "($K)",  "($L)",  "($M)", "($N)",
                                "($O)", "($P)", "($Q)",  "($R)",  "($S)"};
  // The D and H codes run from 1 to 7 and add 14 to the 19 above. Comparing whole sets finds a
  // missing code as well as an extra one.
  for (int n = 1; n <= 7; ++n) {
    expected.insert(QString("($D%1)").arg(n));
    expected.insert(QString("($H%1)").arg(n));
  }
  std::set<QString> offered;
  for (const auto& [code, a] : actions) {
    offered.insert(code);
    EXPECT_TRUE(a->text().contains(code));
    // Leaves room for more than the code and a separator: for "($A)", 4 characters, the text needs
    // at least 8.
    EXPECT_GT(a->text().size(), code.size() + 3) << "no meaning given for " << code.toStdString();
  }
  EXPECT_EQ(offered, expected);

  text->setPlainText("AB");
  QTextCursor cursor = text->textCursor();
  cursor.setPosition(1);
  // textCursor() returns a copy, so the move to between A and B takes effect only when the cursor
  // is set back.
  text->setTextCursor(cursor);
  QSignalSpy changed(&panel, &TSettingsPanel::Changed);
  actions["($C2)"]->trigger();
  EXPECT_EQ(panel.Settings().SS_Text, "A($C2)B");
  EXPECT_GT(changed.count(), 0);
}

// Every control a user reaches says what it is and what it does.
// Every property of the show's settings has a control, and only the controls of the
// table change it: a control changed by the user changes the value of its own property
// and of no other.
TEST(SettingsPanel, EverySettingHasOneControlThatChangesOnlyIt) {
  TSettingsPanel panel;
  // Starts from the unusual values, so a control that rewrites a neighbour's odd value while
  // changing its own is caught.
  const TSSExeSettings before = Unusual();
  panel.SetProject(before, {});
  for (const TSettingsProperty& p : SettingsProperties()) {
    SCOPED_TRACE(p.Name);
    EXPECT_NE(panel.ControlOf(p.Name), nullptr);
  }
  EXPECT_EQ(panel.ControlOf("SS_NoSuchSetting"), nullptr);

  // Flipping each check box of a Boolean setting changes that setting alone.
  for (const TSettingsProperty& p : SettingsProperties()) {
    if (p.Kind != TPropKind::Boolean) continue;
    SCOPED_TRACE(p.Name);
    // Loading the project again undoes the flip of the round before; otherwise the differences
    // would add up.
    panel.SetProject(before, {});
    auto* box = qobject_cast<QCheckBox*>(panel.ControlOf(p.Name));
    ASSERT_NE(box, nullptr);
    // setChecked() also works on a greyed-out box, where click() does nothing. That matters here,
    // as Unusual() has switches such as the start page off.
    box->setChecked(!box->isChecked());
    TSSExeSettings want = before;
    // Bool is a pointer to the member the property stands for, so the expected settings differ
    // from the loaded ones in that field alone.
    want.*p.Bool = !(before.*p.Bool);
    EXPECT_EQ(panel.Settings(), want) << SettingsToJson(panel.Settings()).dump(1);
  }
}

TEST(SettingsPanel, EveryControlHasANameAndATip) {
  TSettingsPanel panel;
  int controls = 0;
  for (QWidget* w : panel.findChildren<QWidget*>()) {
    // The line edits inside combo boxes and spin boxes are left out: they are parts of the outer
    // widget, which is checked itself.
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                         qobject_cast<QTreeWidget*>(w) ||
                         (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent()) &&
                          !qobject_cast<QAbstractSpinBox*>(w->parent()));
    // Parts of Qt's own widgets (the tab bar's scroll buttons) are not ours.
    if (!control || qobject_cast<QTabBar*>(w->parent())) continue;
    ++controls;
    // accessibleName() is empty until it is set, even for a button with a text, so each control
    // needs its own.
    EXPECT_FALSE(w->accessibleName().isEmpty())
        << w->metaObject()->className() << " " << w->objectName().toStdString();
    EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }
  // Guards the loop itself: if the filter let nothing through, the checks above would pass without
  // having looked at a control.
  EXPECT_GT(controls, 40);
  // A label's mnemonic takes the keyboard to its field.
  for (QLabel* l : panel.findChildren<QLabel*>())
    if (l->text().contains('&')) {
      EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
    }
}

}  // namespace
}  // namespace qv::maker
