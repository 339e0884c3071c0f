/*
 * Builds the maker's tabbed settings form and carries a show's settings and package options
 * between the project and the controls. The constructor creates the pages, then binds controls to
 * named settings properties in a table of put and take functions. SetProject stores the loaded
 * record and runs the puts; Settings copies that record and runs the takes, so values without a
 * control survive. A change in a connected control goes to Touched, which refreshes dependent
 * controls, notes and previews and emits Changed unless a load is in progress. Package options are
 * read and written by hand beside the table.
 */
#include "maker/settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/settings_json.h"
#include "base/text_codec.h"
#include "maker/caption_preview.h"
#include "maker/color_button.h"
#include "maker/effect_chooser.h"
#include "maker/effect_preview.h"
#include "maker/motion_preview.h"
#include "ui/effects/effect_table.h"
#include "ui/event_guard.h"

namespace qv::maker {
namespace {

// Texts kept in the record with CR LF line breaks, edited with plain line breaks.
QString ToEditor(const std::string& text) {
  QString s = QString::fromStdString(text);
  // The pair has to go first: if lone CRs were replaced before it, "a\r\nb" would get two line
  // breaks instead of one. In this order "a\r\nb\rc" becomes "a\nb\nc".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Expects plain LF breaks, as the text editor gives them; a CR LF passed in would come out as CR
// CR LF. The round trip through ToEditor is not exact, since a stored lone CR comes back as CR LF.
// That is why BindText writes a text back only when it was changed.
std::string FromEditor(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return s.toStdString();
}

// A label's text as an accessible name: without its mnemonic (the "&X" of English
// texts, the "(&X)" after Chinese ones) and without the colon at its end.
QString Plain(const QString& labelText) {
  QString s = labelText;
  // The bracketed group must go before the single "&": otherwise "Name (&N):" would leave "Name
  // (N)". As it is, the text becomes "Name:" here and "Name" once the colon is cut. The expression
  // is static, so it is compiled once.
  static const QRegularExpression mnemonicGroup(QStringLiteral("\\s*\\(&[^)]\\)"));
  s.remove(mnemonicGroup);
  s.remove(QLatin1Char('&'));
  // The second character is the full-width colon that ends Chinese labels.
  if (s.endsWith(QLatin1Char(':')) || s.endsWith(QChar(0xFF1A))) s.chop(1);
  return s.trimmed();
}

// A spin box shows any stored value, even one outside the range offered.
void SetSpin(QSpinBox* spin, int value) {
  // The range is widened before setValue because a spin box clamps what it is given. With a range
  // of 0 to 50 and a stored 70, the maximum becomes 70 and 70 is shown, so Settings gives back 70
  // and not 50. The wider range stays for projects loaded later.
  if (value < spin->minimum()) spin->setMinimum(value);
  if (value > spin->maximum()) spin->setMaximum(value);
  spin->setValue(value);
}

// A choice list shows any stored value: one it does not offer gets an item of its own
// (until the next project is shown).
void SetChoice(QComboBox* combo, int value, const QString& otherText) {
  // The first call records how many items the list was built with, so the list must hold its own
  // choices before then. Later calls cut it back to that count. With two choices offered and a
  // stored value of 7, a third item is added; the next load removes it again.
  QVariant offered = combo->property("qvOffered");
  if (!offered.isValid()) combo->setProperty("qvOffered", offered = combo->count());
  while (combo->count() > offered.toInt()) combo->removeItem(combo->count() - 1);
  int i = combo->findData(value);
  if (i < 0) {
    // The value is also the item's data, so Choice returns it unchanged and an unknown setting
    // survives loading and saving.
    combo->addItem(otherText.arg(value), value);
    i = combo->count() - 1;
  }
  combo->setCurrentIndex(i);
}

// Reads the item's data, not its position, and so suits lists whose data are integers. Without a
// current item the data is invalid and the result is 0.
int Choice(const QComboBox* combo) {
  return combo->currentData().toInt();
}

// Code is the text put into the caption template as it stands. Meaning is the untranslated source
// text, passed through tr when the menu is built.
struct TPlaceholder {
  const char* Code;
  const char* Meaning;
};

// One control bound to one property of the show's settings (SettingsProperties()):
// Put shows the property's value of a record in the control, Take writes the control's
// value into a record that holds the loaded values. SetProject and Settings go through
// the table, and a change of any bound control is a change of the project.
struct TSettingBinding {
  // Points at the entry FindSettingsProperty returned; ControlOf compares this address, not a
  // name.
  const TSettingsProperty* Property = nullptr;
  QWidget* Control = nullptr;
  std::function<void(const TSSExeSettings&)> Put;
  std::function<void(TSSExeSettings&)> Take;
};

}  // namespace

// The state behind the panel. The widget pointers here and in the binding lambdas own nothing: the
// widgets belong to the panel through Qt's parent chain, so a binding may be used only while the
// panel's controls live.
struct TSettingsPanel::TImpl {
  TSSExeSettings Loaded;  // as given to SetProject
  // The starting point of Package, so options that no control shows are handed back as they came.
  project::TPackageOptions LoadedPackage;
  // True while SetProject fills the controls. Their change signals still refresh the panel then,
  // but do not count as edits of the project.
  bool Loading = false;
  std::vector<TSettingBinding> Bindings;
  // Called on every change the user makes to a bound control; set before binding.
  std::function<void()> Touched;
  // The context object of the change connections, so it too must be set before the first Bind.
  // connect takes a copy of Touched at that moment; a function assigned later would not reach
  // controls already bound.
  QObject* Owner = nullptr;

  // One Bind per kind of control: it says how the control shows the property, how its
  // value goes back, and which of its signals is a change. A property the settings do
  // not have, or of a kind the control cannot show, is a programming error.
  void Bind(const char* name, QCheckBox* box) {
    // The lambdas outlive this call, but capturing p by reference does not tie them to a local: p
    // is itself a reference, so the capture refers to the table entry. The entry's pointer to
    // member then picks the field in whichever record is passed.
    const TSettingsProperty& p = Property(name, TPropKind::Boolean);
    Add(
        p, box, [box, &p](const TSSExeSettings& s) { box->setChecked(s.*p.Bool); },
        [box, &p](TSSExeSettings& s) { s.*p.Bool = box->isChecked(); });
    QObject::connect(box, &QCheckBox::toggled, Owner, Touched);
  }
  // A check box of one style of SS_TextStyle.
  void BindStyle(QCheckBox* box, TFontStyle style) {
    // Several check boxes share this one property. Each shows and changes a single bit, so their
    // takes can run one after the other on the same record without undoing each other.
    const TSettingsProperty& p = Property("SS_TextStyle", TPropKind::FontStyles);
    Add(
        p, box,
        [box, &p, style](const TSSExeSettings& s) {
          box->setChecked((s.*p.Style).Contains(style));
        },
        [box, &p, style](TSSExeSettings& s) {
          // Works on the record's own set, so the other styles stay. For a style numbered 2 the
          // mask is 1 << 2 = 4, and clearing it turns Bits 7 into 7 & ~4 = 3. The cast brings the
          // wider result back to the stored byte.
          TFontStyles& styles = s.*p.Style;
          if (box->isChecked())
            styles.Include(style);
          else
            styles.Bits = uint8_t(styles.Bits & ~(1u << style));
        });
    QObject::connect(box, &QCheckBox::toggled, Owner, Touched);
  }
  void Bind(const char* name, QSpinBox* spin) {
    // The value goes in through SetSpin and not setValue, so that one outside the offered range is
    // not clamped and then written back changed.
    const TSettingsProperty& p = Property(name, TPropKind::Integer);
    Add(
        p, spin, [spin, &p](const TSSExeSettings& s) { SetSpin(spin, s.*p.Int); },
        [spin, &p](TSSExeSettings& s) { s.*p.Int = spin->value(); });
    QObject::connect(spin, &QSpinBox::valueChanged, Owner, Touched);
  }
  // otherText: the item for a value the list does not offer ("%1" the value).
  void Bind(const char* name, QComboBox* combo, const QString& otherText) {
    const TSettingsProperty& p = Property(name, TPropKind::Integer);
    Add(
        p, combo,
        [combo, &p, otherText](const TSSExeSettings& s) { SetChoice(combo, s.*p.Int, otherText); },
        [combo, &p](TSSExeSettings& s) { s.*p.Int = Choice(combo); });
    QObject::connect(combo, &QComboBox::currentIndexChanged, Owner, Touched);
  }
  void Bind(const char* name, TColorButton* button) {
    // A colour is kept in the same Int member as a plain number; only the kind tells them apart,
    // which is why the kind is checked here.
    const TSettingsProperty& p = Property(name, TPropKind::Color);
    Add(
        p, button, [button, &p](const TSSExeSettings& s) { button->SetColor(s.*p.Int); },
        [button, &p](TSSExeSettings& s) { s.*p.Int = button->Color(); });
    QObject::connect(button, &TColorButton::ColorChanged, Owner, Touched);
  }
  void Bind(const char* name, QLineEdit* line) {
    BindText(
        name, line, [line] { return line->text(); }, [line](const QString& t) { line->setText(t); },
        false);
    // textChanged also fires when the program sets the text, so loading a project comes through
    // Touched as well; the Loading flag keeps that from counting as an edit.
    QObject::connect(line, &QLineEdit::textChanged, Owner, Touched);
  }
  // Edited with plain line breaks, kept with CR LF.
  void Bind(const char* name, QPlainTextEdit* edit) {
    BindText(
        name, edit, [edit] { return edit->toPlainText(); },
        [edit](const QString& t) { edit->setPlainText(t); }, true);
    QObject::connect(edit, &QPlainTextEdit::textChanged, Owner, Touched);
  }
  void Bind(const char* name, QFontComboBox* font) {
    // setEditText puts the stored name straight into the edit field, so a typeface that is not in
    // this computer's list is still shown and kept. It works only on an editable combo box, as the
    // constructor makes this one.
    BindText(
        name, font, [font] { return font->currentText(); },
        [font](const QString& t) { font->setEditText(t); }, false);
    QObject::connect(font, &QComboBox::currentTextChanged, Owner, Touched);
  }
  // The stored list stays as it was (its order, its spacing) while the same effects are
  // checked.
  void Bind(const char* name, TEffectChooser* chooser) {
    const TSettingsProperty& p = Property(name, TPropKind::Text, TPropKind::WideText);
    // Shared by the two lambdas: the put writes it and the take reads it. A local captured by
    // value would give each lambda a copy of its own.
    auto loaded = std::make_shared<std::string>();
    Add(
        p, chooser,
        [chooser, &p, loaded](const TSSExeSettings& s) {
          // The chooser's own form of the list is remembered, not the stored one. If the stored
          // text is "3, 1" and the chooser gives back "1,3", then "1,3" is what an untouched
          // chooser reports, and the take recognises it as unchanged.
          chooser->SetEffectList(s.*p.Text);
          *loaded = chooser->EffectList();
        },
        [chooser, &p, loaded](TSSExeSettings& s) {
          // Writes nothing while the list is the same, so the record passed in must already hold
          // the loaded text. Checking an effect and clearing it again therefore brings the stored
          // text back.
          if (std::string list = chooser->EffectList(); list != *loaded) s.*p.Text = list;
        });
    QObject::connect(chooser, &TEffectChooser::ListChanged, Owner, Touched);
  }

 private:
  // A text goes back in its stored form (line breaks, spacing) while the user has not
  // changed it; lineBreaks: edited with plain line breaks, kept with CR LF.
  void BindText(const char* name, QWidget* control, std::function<QString()> text,
                std::function<void(const QString&)> setText, bool lineBreaks) {
    // Both text kinds are kept in the Text member, so one pair of lambdas serves them. The
    // remembered text is in the editor's form, with plain breaks where lineBreaks is set, so it
    // can be compared directly with what the control returns.
    const TSettingsProperty& p = Property(name, TPropKind::Text, TPropKind::WideText);
    auto loaded = std::make_shared<QString>();
    Add(
        p, control,
        [&p, loaded, setText, lineBreaks](const TSSExeSettings& s) {
          *loaded = lineBreaks ? ToEditor(s.*p.Text) : QString::fromStdString(s.*p.Text);
          // The remembered text has to be set before this call. Setting the control fires its
          // change signal, Refresh then runs the takes in the middle of the load, and this one
          // would compare the new text with that of the previous project.
          setText(*loaded);
        },
        [&p, loaded, text, lineBreaks](TSSExeSettings& s) {
          const QString now = text();
          // A stored "a\r\nb" is shown as "a\nb"; untouched, it stays as it is in the record. Once
          // the user adds a "c", "a\nbc" differs and goes back as "a\r\nbc".
          if (now != *loaded) s.*p.Text = lineBreaks ? FromEditor(now) : now.toStdString();
        });
  }
  static const TSettingsProperty& Property(const char* name, TPropKind kind,
                                           std::optional<TPropKind> alsoKind = std::nullopt) {
    const TSettingsProperty* p = FindSettingsProperty(name);
    // When no second kind is given, alsoKind is empty, and a kind never equals an empty optional,
    // so only the first kind passes. A wrong name or kind throws while the panel is being
    // constructed, before it can be used.
    if (!p || (p->Kind != kind && p->Kind != alsoKind))
      throw std::logic_error(std::string("no setting of that kind named ") + name);
    return *p;
  }
  // Appends to the table in the order of the Bind calls, which is also the order in which the puts
  // and takes run. The address of p is kept, so it must refer to the property table's entry and
  // not to a copy.
  void Add(const TSettingsProperty& p, QWidget* control,
           std::function<void(const TSSExeSettings&)> put,
           std::function<void(TSSExeSettings&)> take) {
    TSettingBinding b;
    b.Property = &p;
    b.Control = control;
    b.Put = std::move(put);
    b.Take = std::move(take);
    Bindings.push_back(std::move(b));
  }

 public:
  // The controls below are null until the constructor creates them. Most are created without a
  // parent and get one when their layout or page takes them in.
  QTabWidget* Tabs = nullptr;
  // Show
  QLineEdit* Title = nullptr;
  QPlainTextEdit* Description = nullptr;
  QCheckBox* StartupPage = nullptr;
  QCheckBox* ViewButton = nullptr;
  QCheckBox* ExportButton = nullptr;
  // Playing
  QSpinBox* Delay = nullptr;
  QCheckBox* Shuffle = nullptr;
  QCheckBox* Repeat = nullptr;
  QComboBox* Music = nullptr;
  TColorButton* Background = nullptr;
  QCheckBox* Stretch = nullptr;
  QCheckBox* Smooth = nullptr;
  // Stands on the playing page but belongs to the package options, not to the show's settings, so
  // it has no entry in Bindings.
  QComboBox* Motion = nullptr;
  TMotionPreview* MotionPreview = nullptr;
  // Transitions
  QCheckBox* UseEffects = nullptr;
  QSpinBox* Speed = nullptr;
  QLabel* SpeedNote = nullptr;
  TEffectChooser* Effects = nullptr;
  TEffectPreview* EffectPreview = nullptr;
  // Caption
  QCheckBox* UseText = nullptr;
  QPlainTextEdit* Template = nullptr;
  QToolButton* Insert = nullptr;
  QFontComboBox* Font = nullptr;
  QSpinBox* Size = nullptr;
  QCheckBox* Bold = nullptr;
  QCheckBox* Italic = nullptr;
  QCheckBox* Underline = nullptr;
  QCheckBox* StrikeOut = nullptr;
  TColorButton* TextColor = nullptr;
  QCheckBox* Shadow = nullptr;
  QCheckBox* Box = nullptr;
  TColorButton* BoxColor = nullptr;
  QCheckBox* Round = nullptr;
  QComboBox* Position = nullptr;
  QComboBox* Align = nullptr;
  QSpinBox* OffsetX = nullptr;
  QSpinBox* OffsetY = nullptr;
  QSpinBox* Opacity = nullptr;
  TCaptionPreview* CaptionPreview = nullptr;
  QWidget* CaptionControls = nullptr;
  // Pictures and browser
  TColorButton* BrowserBackground = nullptr;
  QComboBox* ZoomOnOpen = nullptr;
  QComboBox* Wheel = nullptr;
  // Protection
  QCheckBox* Compress = nullptr;
  QCheckBox* Encrypted = nullptr;
  // The passwords are in neither the settings nor the package options; Password is the way to get
  // at them.
  QLineEdit* Password1 = nullptr;
  QLineEdit* Password2 = nullptr;
  QLabel* PasswordNote = nullptr;
  QComboBox* Cipher = nullptr;
  QComboBox* Mode = nullptr;
  QRadioButton* Portable = nullptr;
  // One of a pair of radio buttons, so its state alone tells which kind of show is wanted; Package
  // and the change signal use just this one.
  QRadioButton* Thin = nullptr;
};

namespace {

// One page of the tabs: a preview on top (if any), under it a scrolled form and what
// follows it (outer, when asked for; otherwise the form stands at the top).
QFormLayout* NewPage(QTabWidget* tabs, const QString& title, const QString& name,
                     QWidget* preview = nullptr, QVBoxLayout** outer = nullptr) {
  // Three layers: inner holds the form, scroll makes it scrollable, and page is what the tab
  // shows. The preview goes into page and not into inner, so it stays in sight while the form is
  // scrolled.
  auto* inner = new QWidget;
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto* v = new QVBoxLayout(inner);
  v->addLayout(form);
  if (outer)
    *outer = v;
  else
    v->addStretch();
  auto* scroll = new QScrollArea;
  // Makes inner follow the size of the scroll area, so fields grow with the window and the spare
  // height reaches the stretch or the caller's widget. Without it inner would keep the size it
  // asks for.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* pv = new QVBoxLayout(page);
  pv->setContentsMargins(0, 0, 0, 0);
  if (preview) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(9, 9, 9, 0);
    row->addWidget(preview);
    pv->addLayout(row);
  }
  pv->addWidget(scroll, 1);
  tabs->addTab(page, title);
  return form;
}

// Returns the pointer with its own type, so a control can be created, named and stored in its
// typed field in one expression.
template <class W>
W* Named(W* w, const QString& name, const QString& accessible, const QString& tip) {
  w->setObjectName(name);
  w->setAccessibleName(accessible);
  w->setToolTip(tip);
  return w;
}

// A row with a label (its mnemonic moves to the field).
template <class W>
W* Row(QFormLayout* form, const QString& label, W* w, const QString& name, const QString& tip) {
  // The accessible name comes from the visible label: "&Title:" gives "Title".
  Named(w, name, Plain(label), tip);
  auto* l = new QLabel(label);
  l->setBuddy(w);
  form->addRow(l, w);
  return w;
}

// The box carries its own text, mnemonic included, so it takes the whole row and needs no label or
// buddy.
QCheckBox* Check(QFormLayout* form, const QString& text, const QString& name, const QString& tip) {
  auto* c = Named(new QCheckBox(text), name, Plain(text), tip);
  form->addRow(c);
  return c;
}

// The range is what the user is offered; SetSpin may widen it later for a stored value.
QSpinBox* Spin(int lo, int hi) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  return s;
}

// Each item carries the value to store, which need not be its position: the music order starts at
// 1. Choice and SetChoice go by this value, so items may be rearranged without changing what is
// stored.
QComboBox* Combo(std::initializer_list<std::pair<QString, int>> items) {
  auto* c = new QComboBox;
  for (const auto& [text, value] : items) c->addItem(text, value);
  return c;
}

// The caption template's placeholders and what each gives, grouped for the menu.
struct TPlaceholderGroup {
  const char* Title;
  std::vector<TPlaceholder> Items;
};

// The table is built on the first call and shared afterwards. QT_TRANSLATE_NOOP only marks the
// texts for the translation tools; had they been translated here, the static table would keep the
// language of that first call.
const std::vector<TPlaceholderGroup>& PlaceholderGroups() {
  static const std::vector<TPlaceholderGroup> groups = {
      {QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "&File"),
       {{"($C1)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "File name")},
        {"($C2)",
         QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "File name without its extension")},
        {"($C3)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Folder the file is stored in")},
        {"($A)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Picture width in pixels")},
        {"($B)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Picture height in pixels")},
        {"($I)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Comment stored in the picture")}}},
      {QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "File &date"),
       {{"($D1)",
         QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "File date and time (2024-05-14 09:07)")},
        {"($D2)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Year of the file date")},
        {"($D3)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Month of the file date")},
        {"($D4)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Day of the file date")},
        {"($D5)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Hour of the file date")},
        {"($D6)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Minute of the file date")},
        {"($D7)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Second of the file date")}}},
      {QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Date &taken"),
       {{"($H1)",
         QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Date and time taken (2024-05-14 09:07)")},
        {"($H2)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Year taken")},
        {"($H3)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Month taken")},
        {"($H4)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Day taken")},
        {"($H5)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Hour taken")},
        {"($H6)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Minute taken")},
        {"($H7)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Second taken")}}},
      {QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "&Camera"),
       {{"($E)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Camera maker")},
        {"($F)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Camera model")},
        {"($G)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Software that saved the picture")},
        {"($J)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Exposure time")},
        {"($K)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Exposure program")},
        {"($L)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Exposure bias")},
        {"($M)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "F-number")},
        {"($N)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Widest aperture of the lens")},
        {"($O)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "ISO speed")},
        {"($P)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Whether the flash fired")},
        {"($Q)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Focal length")},
        {"($S)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Metering mode")},
        {"($R)", QT_TRANSLATE_NOOP("qv::maker::TSettingsPanel", "Nothing (always removed)")}}},
  };
  return groups;
}

}  // namespace

// The order matters. The pages are built first, while no change signal is connected; then Owner
// and Touched are set, the controls are bound, and SetProject at the end fills them. A control
// must exist before its Bind.
TSettingsPanel::TSettingsPanel(QWidget* parent) : QWidget(parent), FImpl(new TImpl) {
  TImpl& m = *FImpl;
  m.Tabs = new QTabWidget(this);
  m.Tabs->setObjectName("SettingsTabs");
  m.Tabs->setAccessibleName(tr("Settings"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m.Tabs);

  // ---- Show ----
  QFormLayout* f = NewPage(m.Tabs, tr("Show"), "ShowPage");
  m.Title = Row(f, tr("&Title:"), new QLineEdit, "Title",
                tr("The show's name: the start page's caption and the window title. Empty: "
                   "\"Quorvex 幻灯播放\"."));
  // Shown only while the field is empty and never part of its text, so an empty title is stored as
  // empty.
  m.Title->setPlaceholderText(QStringLiteral("Quorvex 幻灯播放"));
  m.Description = Row(f, tr("&Description:"), new QPlainTextEdit, "Description",
                      tr("Text shown on the start page; leave it empty to show none."));
  // Tab moves on to the next control instead of typing a tab character into the text, so the form
  // can be walked through by keyboard.
  m.Description->setTabChangesFocus(true);
  // The height follows the field's font: with a line spacing of 16 pixels it is 80 pixels, frame
  // included.
  m.Description->setFixedHeight(m.Description->fontMetrics().lineSpacing() * 5);
  m.StartupPage = Check(f, tr("Show a &start page"), "StartupPage",
                        tr("On: the show opens on a start page with its title and buttons. "
                           "Off: the slideshow starts at once."));
  m.ViewButton = Check(f, tr("Start page offers &browsing the pictures"), "ViewButton",
                       tr("Shows the button that opens the picture browser (\"浏览\")."));
  m.ExportButton = Check(f, tr("Start page offers &exporting the files"), "ExportButton",
                         tr("Shows the button that copies the stored files out (\"导出\")."));

  // ---- Playing ----
  m.MotionPreview = Named(new TMotionPreview, "MotionPreview", tr("Pan and zoom preview"),
                          tr("The selected picture as the slideshow moves it."));
  f = NewPage(m.Tabs, tr("Playing"), "PlayingPage", m.MotionPreview);
  m.Delay = Row(f, tr("&Seconds per picture:"), Spin(0, 3600), "DelayTime",
                tr("How long each picture stays. \"By hand\": the next picture comes only "
                   "when the viewer asks for it."));
  // Qt shows this text in place of the minimum of the range, so it stands for 0 as long as the
  // range starts there.
  m.Delay->setSpecialValueText(tr("By hand"));
  m.Delay->setSuffix(tr(" s"));
  m.Shuffle = Check(f, tr("S&huffle the pictures"), "RandomPlay",
                    tr("Plays the pictures in a random order."));
  m.Repeat = Check(f, tr("&Repeat"), "UseRepeat",
                   tr("Starts again after the last picture instead of stopping."));
  m.Music =
      Row(f, tr("&Music order:"), Combo({{tr("In the order of the list"), 1}, {tr("Shuffled"), 2}}),
          "Music", tr("The order the music tracks are played in."));
  m.Background = Row(f, tr("&Background colour:"), new TColorButton, "BColor",
                     tr("The colour around pictures that do not fill the screen."));
  m.Stretch = Check(f, tr("&Enlarge small pictures to the screen"), "Stretch",
                    tr("Pictures smaller than the screen are enlarged to fill it."));
  m.Smooth = Check(f, tr("Sm&ooth scaling"), "Smooth",
                   tr("Scales pictures smoothly (slower); off: plain, sharper-edged scaling."));
  m.Motion = Row(f, tr("Mo&tion:"),
                 Combo({{tr("Off"), int(TMotionMode::Off)},
                        {tr("Gentle pan and zoom"), int(TMotionMode::Gentle)}}),
                 "Motion",
                 tr("Off: every picture stands still. Gentle pan and zoom: each picture "
                    "moves slowly while it is on the screen."));

  // ---- Transitions ----
  QVBoxLayout* outer = nullptr;
  m.EffectPreview = Named(new TEffectPreview, "EffectPreview", tr("Transition preview"),
                          tr("The selected transition played over the first two pictures."));
  // Passing outer leaves the page without its closing stretch; the effect chooser added below
  // takes the spare height instead.
  f = NewPage(m.Tabs, tr("Transitions"), "TransitionsPage", m.EffectPreview, &outer);
  m.UseEffects = Check(f, tr("&Use transitions"), "UseEffects",
                       tr("Changes pictures with the transitions checked below; off: the "
                          "next picture simply replaces the last."));
  m.Speed = Row(f, tr("Transition &length:"), Spin(0, 50), "TransitionalTime",
                tr("Longer transitions for larger numbers: each step adds 0.38 s to the "
                   "1.5 s of a transition (0.5 s for the cross-fade)."));
  m.SpeedNote = new QLabel;
  m.SpeedNote->setObjectName("SpeedNote");
  // The empty label puts the note in the field column, right under the length it explains.
  f->addRow(QString(), m.SpeedNote);
  m.Effects = new TEffectChooser;
  m.Effects->setObjectName("EffectChooser");
  m.Effects->setMinimumHeight(240);
  outer->addWidget(m.Effects, 1);

  // ---- Caption ----
  m.CaptionPreview = Named(new TCaptionPreview, "CaptionPreview", tr("Caption preview"),
                           tr("The selected picture with its caption, as the slideshow "
                              "shows it."));
  f = NewPage(m.Tabs, tr("Caption"), "CaptionPage", m.CaptionPreview);
  m.UseText = Check(f, tr("Show a &caption on each picture"), "UseText",
                    tr("Writes the caption below over every picture of the slideshow."));
  {
    // The text field and its button share one field cell, so Row cannot be used here. The label's
    // buddy is set by hand to the text field, since the surrounding box takes no input.
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    m.Template = new QPlainTextEdit;
    m.Template->setTabChangesFocus(true);
    m.Template->setFixedHeight(m.Template->fontMetrics().lineSpacing() * 4);
    m.Insert = Named(new QToolButton, "InsertPlaceholder", tr("Insert a value"),
                     tr("Inserts a value of the picture (its name, its dates, camera "
                        "details) at the cursor."));
    m.Insert->setText(tr("&Insert"));
    m.Insert->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the menu gets the button as its parent and is deleted
    // with it.
    auto* menu = new QMenu(m.Insert);
    for (const TPlaceholderGroup& g : PlaceholderGroups()) {
      QMenu* sub = menu->addMenu(tr(g.Title));
      for (const TPlaceholder& ph : g.Items) {
        // A menu shows what follows the tab in its shortcut column, so the entry reads "File name"
        // on the left and "($C1)" on the right.
        QAction* a = sub->addAction(QStringLiteral("%1\t%2").arg(tr(ph.Meaning), ph.Code));
        // The bare code travels as the action's data, so what is inserted does not depend on the
        // translated text of the entry.
        a->setData(QString::fromLatin1(ph.Code));
        a->setToolTip(tr(ph.Meaning));
      }
    }
    // One connection on the top menu is enough, as Qt reports the actions of submenus there too.
    // The insertion replaces a selection if there is one, and fires the field's textChanged, so it
    // counts as an edit like typing.
    connect(menu, &QMenu::triggered, this, [this](QAction* a) {
      GuardEvent("TSettingsPanel::Insert", [&] {
        FImpl->Template->insertPlainText(a->data().toString());
        FImpl->Template->setFocus();
      });
    });
    m.Insert->setMenu(menu);
    h->addWidget(m.Template, 1);
    h->addWidget(m.Insert, 0, Qt::AlignTop);
    Named(m.Template, "Text", tr("Caption text"),
          tr("The caption: text and values of the picture such as ($C1), its file name. "
             "Use Insert to add a value."));
    auto* label = new QLabel(tr("&Text:"));
    label->setBuddy(m.Template);
    f->addRow(label, box);
  }
  m.Font = Row(f, tr("&Font:"), new QFontComboBox, "TextFont", tr("The caption's typeface."));
  m.Font->setEditable(true);
  m.Size = Row(f, tr("Si&ze:"), Spin(1, 400), "TextSize", tr("The caption's size in points."));
  m.Size->setSuffix(tr(" pt"));
  {
    auto* styles = new QWidget;
    auto* h = new QHBoxLayout(styles);
    h->setContentsMargins(0, 0, 0, 0);
    // Check would give each box a row of its own; this variant puts the four side by side in one
    // row, with names and tips set the same way.
    auto style = [&](const QString& text, const char* name, const QString& tip) {
      auto* c = Named(new QCheckBox(text), name, Plain(text), tip);
      h->addWidget(c);
      return c;
    };
    m.Bold = style(tr("&Bold"), "TextBold", tr("Bold letters"));
    m.Italic = style(tr("Ita&lic"), "TextItalic", tr("Slanted letters"));
    m.Underline = style(tr("&Underline"), "TextUnderline", tr("Underlined text"));
    m.StrikeOut = style(tr("Stri&ke out"), "TextStrikeOut", tr("Text struck through"));
    h->addStretch();
    f->addRow(tr("Style:"), styles);
  }
  m.TextColor = Row(f, tr("Text c&olour:"), new TColorButton, "TextColor",
                    tr("The colour of the caption's letters."));
  m.Shadow = Check(f, tr("Soft s&hadow and smooth letters"), "TextShadow",
                   tr("Gives the letters a soft drop shadow and smooth edges."));
  m.Box = Check(f, tr("Text on a bo&x"), "TextBackground",
                tr("Fills a box behind the caption with the box colour."));
  m.BoxColor = Row(f, tr("Box colou&r:"), new TColorButton, "TextBackgroundColor",
                   tr("The colour of the box behind the caption."));
  m.Round = Check(f, tr("Rou&nded box corners"), "TextRound",
                  tr("Rounds the corners of the caption's box."));
  // The numbers are the stored values of the property. A new place needs a number of its own, and
  // renumbering would change what existing projects show.
  m.Position = Row(f, tr("&Position:"),
                   Combo({{tr("Top left"), 0},
                          {tr("Top centre"), 1},
                          {tr("Top right"), 2},
                          {tr("Centre"), 3},
                          {tr("Bottom left"), 4},
                          {tr("Bottom centre"), 5},
                          {tr("Bottom right"), 6}}),
                   "TextPosition", tr("Where on the picture the caption stands."));
  m.Align = Row(f, tr("Line ali&gnment:"),
                Combo({{tr("Aligned left"), 0}, {tr("Centred"), 1}, {tr("Aligned right"), 2}}),
                "TextAlign", tr("How the caption's lines line up with each other."));
  m.OffsetX = Row(f, tr("Move &across:"), Spin(-4000, 4000), "TextX",
                  tr("Moves the caption this many pixels to the right (negative: to the "
                     "left)."));
  m.OffsetY = Row(f, tr("Move &down:"), Spin(-4000, 4000), "TextY",
                  tr("Moves the caption this many pixels down (negative: up)."));
  m.Opacity = Row(f, tr("Opacit&y:"), Spin(0, 100), "TextTrans",
                  tr("How solid the caption is: 100 % fully opaque, lower values let the "
                     "picture show through, 0 % invisible."));
  m.Opacity->setSuffix(tr(" %"));

  // ---- Pictures and browser ----
  f = NewPage(m.Tabs, tr("Pictures and browser"), "BrowserPage");
  m.BrowserBackground = Row(f, tr("&Background colour:"), new TColorButton, "FullBKColor",
                            tr("The colour around the picture in the picture browser."));
  m.ZoomOnOpen =
      Row(f, tr("&Zoom when a picture opens:"),
          Combo({{tr("Actual size (100 %)"), 0},
                 {tr("Shrink large pictures to fit"), 1},
                 {tr("Fit to the window"), 2},
                 {tr("Fit the width"), 3},
                 {tr("Fit the height"), 4},
                 {tr("Keep the last zoom"), 5}}),
          "BestFitWhenOpen", tr("How large the browser shows a picture when it opens it."));
  m.Wheel = Row(f, tr("Mouse &wheel:"),
                Combo({{tr("Previous or next picture"), 0}, {tr("Zoom"), 1}, {tr("Scroll"), 2}}),
                "MouseWheelFunction", tr("What turning the mouse wheel does in the browser."));

  // ---- Protection ----
  f = NewPage(m.Tabs, tr("Show file"), "ShowFilePage");
  m.Compress = Check(f, tr("&Compress the stored files"), "Compress",
                     tr("Makes the show smaller; photos hardly shrink, as they are "
                        "compressed already."));
  m.Encrypted = Check(f, tr("Protect with a &password"), "Encrypted",
                      tr("The show asks for the password before it shows anything."));
  m.Password1 = Row(f, tr("Pass&word:"), new QLineEdit, "Password",
                    tr("The password the show asks for. It is not saved in the project."));
  m.Password2 = Row(f, tr("&Again:"), new QLineEdit, "PasswordAgain",
                    tr("The same password once more, to be sure it is typed right."));
  m.Password1->setEchoMode(QLineEdit::Password);
  m.Password2->setEchoMode(QLineEdit::Password);
  m.PasswordNote = new QLabel;
  m.PasswordNote->setObjectName("PasswordProblem");
  m.PasswordNote->setWordWrap(true);
  m.PasswordNote->setAccessibleName(tr("Password problem"));
  f->addRow(QString(), m.PasswordNote);
  m.Cipher = Row(f, tr("C&ipher:"), new QComboBox, "Cipher",
                 tr("The cipher that locks the show's files."));
  // The names are not translated: the data is what Package hands out and what SetProject looks
  // for. As it is text, this list is not read through Choice.
  m.Cipher->addItem(QStringLiteral("Blowfish"), QStringLiteral("Blowfish"));
  m.Cipher->addItem(QStringLiteral("Twofish"), QStringLiteral("Twofish"));
  m.Cipher->addItem(QStringLiteral("Gost"), QStringLiteral("Gost"));
  m.Mode = Row(f, tr("Cipher &mode:"),
               Combo({{tr("Double chaining"), 0},
                      {tr("Chaining (usual)"), 1},
                      {tr("Feedback, byte by byte"), 2},
                      {tr("Output feedback, byte by byte"), 3},
                      {tr("Each block on its own (weakest)"), 4}}),
               "Mode", tr("How the cipher chains the blocks of the files."));
  m.Portable =
      Named(new QRadioButton(tr("Plays on any computer (&larger)")), "Portable",
            tr("Plays on any computer"), tr("The show carries everything it needs to play."));
  m.Thin = Named(new QRadioButton(tr("Plays only where Quorvex is i&nstalled (smaller)")), "Thin",
                 tr("Plays only where Quorvex is installed"),
                 tr("The show holds only the player and the files; the computer it plays "
                    "on needs Quorvex installed."));
  // Both buttons end up under the same parent widget, which makes Qt treat them as exclusive:
  // checking one clears the other.
  f->addRow(tr("Plays:"), m.Portable);
  f->addRow(QString(), m.Thin);

  // The show's settings, one control each. Every change of a control is a change of the
  // project: the settings' controls and the package options'.
  m.Owner = this;
  m.Touched = [this] { Touched(); };
  m.Bind("SS_Caption", m.Title);
  m.Bind("SS_Description", m.Description);
  m.Bind("SS_StartupPage", m.StartupPage);
  m.Bind("SS_ViewButton", m.ViewButton);
  m.Bind("SS_ExportButton", m.ExportButton);
  m.Bind("SS_DelayTime", m.Delay);
  m.Bind("SS_RandomPlay", m.Shuffle);
  m.Bind("SS_UseRepeat", m.Repeat);
  // The last argument names the item added for a stored value the list lacks; a stored 0, for
  // example, shows as "In the order of the list (0)".
  m.Bind("SS_Music", m.Music, tr("In the order of the list (%1)"));
  m.Bind("SS_BColor", m.Background);
  m.Bind("SS_Stretch", m.Stretch);
  m.Bind("SS_Smooth", m.Smooth);
  m.Bind("SS_UseEffects", m.UseEffects);
  m.Bind("SS_TransitionalTime", m.Speed);
  m.Bind("SS_EffectList", m.Effects);
  m.Bind("SS_UseText", m.UseText);
  m.Bind("SS_Text", m.Template);
  m.Bind("SS_TextFont", m.Font);
  m.Bind("SS_TextSize", m.Size);
  m.BindStyle(m.Bold, fsBold);
  m.BindStyle(m.Italic, fsItalic);
  m.BindStyle(m.Underline, fsUnderline);
  m.BindStyle(m.StrikeOut, fsStrikeOut);
  m.Bind("SS_TextColor", m.TextColor);
  m.Bind("SS_TextShadow", m.Shadow);
  m.Bind("SS_TextBackground", m.Box);
  m.Bind("SS_TextBackgroundColor", m.BoxColor);
  m.Bind("SS_TextRound", m.Round);
  m.Bind("SS_TextPosition", m.Position, tr("Top left (%1)"));
  m.Bind("SS_TextAlign", m.Align, tr("Other (%1)"));
  m.Bind("SS_TextX", m.OffsetX);
  m.Bind("SS_TextY", m.OffsetY);
  m.Bind("SS_TextTrans", m.Opacity);
  m.Bind("FullBKColor", m.BrowserBackground);
  m.Bind("BestFitWhenOpen", m.ZoomOnOpen, tr("Other (%1)"));
  m.Bind("MouseWheelFunction", m.Wheel, tr("Scroll (%1)"));
  // The package options have no entry in the property table, so their controls are connected
  // directly and are filled and read by name in SetProject and Package.
  for (QLineEdit* e : {m.Password1, m.Password2})
    connect(e, &QLineEdit::textChanged, this, m.Touched);
  for (QCheckBox* c : {m.Compress, m.Encrypted}) connect(c, &QCheckBox::toggled, this, m.Touched);
  for (QComboBox* c : {m.Cipher, m.Mode})
    connect(c, &QComboBox::currentIndexChanged, this, m.Touched);
  // Switching to either radio button toggles this one, so connecting both would report one change
  // twice.
  connect(m.Thin, &QRadioButton::toggled, this, m.Touched);
  connect(m.Motion, &QComboBox::currentIndexChanged, this, m.Touched);
  // Choosing which transition to look at is no change of the project, so this goes to the preview
  // and not to Touched.
  connect(m.Effects, &TEffectChooser::CurrentChanged, this,
          [this](int n) { FImpl->EffectPreview->SetEffect(n); });
  // The chooser's current effect was set before the connection existed, so the preview is given it
  // once by hand.
  m.EffectPreview->SetEffect(m.Effects->CurrentEffect());

  // Gives the controls defined values before any project is shown, and lets the choice lists
  // record their offered counts. The loading flag is set meanwhile, so no Changed is emitted.
  SetProject(DefaultShowSettings(), project::TPackageOptions());
}

// Frees only the struct; the widgets go with the panel as its children.
TSettingsPanel::~TSettingsPanel() {
  delete FImpl;
}

// Refresh runs before the signal, so a listener finds the enabled states, notes and previews
// already matching the new values.
void TSettingsPanel::Touched() {
  GuardEvent("TSettingsPanel::Touched", [&] {
    Refresh();
    if (!FImpl->Loading) emit Changed();
  });
}

// What follows from the values: which controls apply, the notes, the previews.
void TSettingsPanel::Refresh() {
  TImpl& m = *FImpl;
  // Works from what the controls hold now, not from the loaded record. Nothing below may change
  // the value of a connected control: that would fire its signal and lead back here through
  // Touched.
  const TSSExeSettings s = Settings();
  // A disabled control keeps its value and Settings still takes it, so switching the start page
  // off and on again loses nothing.
  m.ViewButton->setEnabled(s.SS_StartupPage);
  m.ExportButton->setEnabled(s.SS_StartupPage);
  m.Speed->setEnabled(s.SS_UseEffects);
  m.Effects->setEnabled(s.SS_UseEffects);
  // The element type is spelled out because the pointers are of different widget classes and no
  // common type could be deduced. The box colour and the rounded corners are left out, as they
  // also need the box itself to be on.
  for (QWidget* w : std::initializer_list<QWidget*>{
           m.Template, m.Insert, m.Font, m.Size, m.Bold, m.Italic, m.Underline, m.StrikeOut,
           m.TextColor, m.Shadow, m.Box, m.Position, m.Align, m.OffsetX, m.OffsetY, m.Opacity})
    w->setEnabled(s.SS_UseText);
  m.BoxColor->setEnabled(s.SS_UseText && s.SS_TextBackground);
  m.Round->setEnabled(s.SS_UseText && s.SS_TextBackground);
  const bool encrypted = m.Encrypted->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{m.Password1, m.Password2, m.Cipher, m.Mode})
    w->setEnabled(encrypted);
  // Effect 1 is the cross-fade, which has its own duration; effect 2 stands for the rest. The note
  // names the rest first, so other fills %1 and first fills %2. A duration of 1500 ms is shown as
  // 1.50, with the decimal sign of the user's locale.
  const int first = EffectDurationMs(1, s.SS_TransitionalTime);
  const int other = EffectDurationMs(2, s.SS_TransitionalTime);
  m.SpeedNote->setText(tr("%1 s per transition (the cross-fade %2 s)")
                           .arg(QLocale().toString(other / 1000.0, 'f', 2))
                           .arg(QLocale().toString(first / 1000.0, 'f', 2)));
  const std::string problem = PasswordProblem();
  m.PasswordNote->setText(QString::fromStdString(problem));
  QPalette pal = m.PasswordNote->palette();
  // An empty first field is just a prompt and stays in the normal colour. Once something is typed
  // there, the note is red until both entries match and can be stored: "abc" with an empty second
  // field is already red.
  const bool refused = encrypted && !m.Password1->text().isEmpty() && !Password();
  // The normal colour is taken from the panel and not from the label's palette, which may still
  // hold the red of an earlier call.
  pal.setColor(QPalette::WindowText,
               refused ? QColor(190, 20, 20) : palette().color(QPalette::WindowText));
  m.PasswordNote->setPalette(pal);
  m.EffectPreview->SetShowSettings(s);
  m.CaptionPreview->SetShowSettings(s);
  m.MotionPreview->SetShowSettings(s);
  // The switch is a package option and so is missing from the record passed above; it is read from
  // its control.
  m.MotionPreview->SetMotionOn(TMotionMode(Choice(m.Motion)) != TMotionMode::Off);
}

void TSettingsPanel::SetProject(const TSSExeSettings& s, const project::TPackageOptions& package) {
  TImpl& m = *FImpl;
  // Set before the first control changes, because the puts fire change signals that reach Touched.
  m.Loading = true;
  // Must come before the puts: the signals they fire run Refresh, whose call of Settings starts
  // from this record.
  m.Loaded = s;
  m.LoadedPackage = package;

  for (const TSettingBinding& b : m.Bindings) b.Put(s);

  m.Compress->setChecked(package.Compress);
  m.Encrypted->setChecked(package.Encrypted);
  // What was typed for the previous project must not protect this one, and the options passed in
  // bring no password along.
  m.Password1->clear();
  m.Password2->clear();
  int c = m.Cipher->findData(QString::fromStdString(package.Cipher));
  // A cipher name the list lacks is added, so Package returns it unchanged. Unlike the extra item
  // of SetChoice, it stays in the list for later projects.
  if (c < 0) {
    m.Cipher->addItem(QString::fromStdString(package.Cipher),
                      QString::fromStdString(package.Cipher));
    c = m.Cipher->count() - 1;
  }
  m.Cipher->setCurrentIndex(c);
  SetChoice(m.Mode, package.Mode, tr("Mode %1"));
  (package.Thin ? m.Thin : m.Portable)->setChecked(true);
  // findData gives -1 for a value the list lacks; max turns that into 0, the first item, so such a
  // value is shown as off and Package then returns off.
  m.Motion->setCurrentIndex(std::max(0, m.Motion->findData(int(package.Motion))));

  // Needed although the signals have refreshed already: a control whose value did not change fires
  // none, and the refreshes during the load saw a mixture of old and new values.
  Refresh();
  m.Loading = false;
}

TSSExeSettings TSettingsPanel::Settings() const {
  const TImpl& m = *FImpl;
  TSSExeSettings s = m.Loaded;  // keeps what no control shows (the component name)
  // The takes work on the copy, so calling this changes nothing in the panel. Text takes skip
  // unchanged texts, which is why the copy has to start from the loaded record and not from an
  // empty one.
  for (const TSettingBinding& b : m.Bindings) b.Take(s);
  return s;
}

QWidget* TSettingsPanel::ControlOf(std::string_view property) const {
  const TSettingsProperty* p = FindSettingsProperty(property);
  // An unknown name makes p null, and no binding has a null property, so the result is null. For
  // the text style, shared by four boxes, the first one bound is returned, the box for bold.
  for (const TSettingBinding& b : FImpl->Bindings)
    if (b.Property == p) return b.Control;
  return nullptr;
}

// Looks at the two fields alone, not at whether protection is on, so text left in the disabled
// fields counts as well.
bool TSettingsPanel::PasswordTyped() const {
  return !FImpl->Password1->text().isEmpty() || !FImpl->Password2->text().isEmpty();
}

int TSettingsPanel::TabsWidth() const {
  // The width the tab titles ask for, not the one they have now; it depends on the language and
  // the font.
  return FImpl->Tabs->tabBar()->sizeHint().width();
}

project::TPackageOptions TSettingsPanel::Package() const {
  const TImpl& m = *FImpl;
  project::TPackageOptions p = m.LoadedPackage;  // keeps the start page picture
  p.Compress = m.Compress->isChecked();
  p.Encrypted = m.Encrypted->isChecked();
  p.Cipher = m.Cipher->currentData().toString().toStdString();
  p.Mode = Choice(m.Mode);
  p.Thin = m.Thin->isChecked();
  // The item's data is the enumeration's number, so the cast reverses the one made when the list
  // was filled.
  p.Motion = TMotionMode(Choice(m.Motion));
  return p;
}

std::string TSettingsPanel::PasswordProblem() const {
  const TImpl& m = *FImpl;
  // Without protection there is nothing to complain about, whatever the fields hold. The checks
  // below go from the first entry to the second and then to both, so the message is about the
  // earliest thing to put right.
  if (!m.Encrypted->isChecked()) return "";
  const std::string first = m.Password1->text().toStdString();
  const std::string second = m.Password2->text().toStdString();
  // Positions only: the characters of a secret are never shown.
  auto positions = [](const std::string& text) -> QString {
    QStringList at;
    // Unencodable places 2 and 5 give "2, 5"; an empty result means that the text can be stored.
    for (size_t p : Cp936Unencodable(text)) at << QString::number(p);
    return at.join(QStringLiteral(", "));
  };
  if (first.empty()) return tr("Type the password twice.").toStdString();
  if (QString at = positions(first); !at.isEmpty())
    return tr("The password has characters a show cannot store (at %1). Please use Chinese, "
              "ASCII or pinyin letters.")
        .arg(at)
        .toStdString();
  if (second.empty()) return tr("Type the password again to confirm it.").toStdString();
  // The first entry has passed this check by now, so a second one that fails it would differ
  // anyway; testing it first gives the more exact message.
  if (QString at = positions(second); !at.isEmpty())
    return tr("The second entry has characters a show cannot store (at %1). Please use "
              "Chinese, ASCII or pinyin letters.")
        .arg(at)
        .toStdString();
  // Reached only with two non-empty entries that can be stored; "abc" and "abd" end here, "abc"
  // twice gives no problem.
  if (first != second) return tr("The two passwords differ.").toStdString();
  return "";
}

std::optional<std::string> TSettingsPanel::Password() const {
  // An empty result has two meanings: protection is off, or the entries are not acceptable yet.
  // PasswordProblem tells them apart, as it is empty in the first case and gives a reason in the
  // second.
  if (!FImpl->Encrypted->isChecked() || !PasswordProblem().empty()) return std::nullopt;
  return FImpl->Password1->text().toStdString();
}

// This and the two methods below only hand pictures to the previews. They touch no bound control,
// so they neither refresh the panel nor emit Changed.
void TSettingsPanel::SetTransitionPictures(const QImage& first, const QImage& second) {
  FImpl->EffectPreview->SetPictures(first, second);
}

void TSettingsPanel::SetCaptionPicture(const QImage& picture, const TPictureFacts& facts,
                                       const std::string& storedName, double fileDateTime,
                                       double exifDateTime) {
  FImpl->CaptionPreview->SetPicture(picture, facts, storedName, fileDateTime, exifDateTime);
}

void TSettingsPanel::SetMotionPicture(const QImage& picture, const std::optional<TSlideMotion>& own,
                                      int index, const std::optional<TMotionRect>& focus) {
  FImpl->MotionPreview->SetPicture(picture, own, index, focus);
}

}  // namespace qv::maker
