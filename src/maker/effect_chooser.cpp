/*
 * Builds a two-level tree, families above effects, in which the check boxes themselves are the
 * stored choice. FItems leads from a list number to its item, and the list and set functions read
 * or write those items directly. Changes made by code run with FSetting on, which keeps
 * itemChanged from emitting ListChanged; the four buttons emit it once themselves afterwards. The
 * current item is separate from the checks: it drives CurrentChanged and tells the family buttons
 * which family to change.
 */
#include "maker/effect_chooser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <sstream>
#include <vector>

#include "ui/effects/effect_table.h"
#include "ui/event_guard.h"

namespace qv::maker {
namespace {

constexpr int kNumberRole = Qt::UserRole + 1;  // list number of an effect item (0: a family)

}  // namespace

// A number that matches no family, such as the constructor's -1, passes the switch and gets the
// last name. With no default case, a compiler that warns about unhandled enumerators can point out
// a new family. The texts use the chooser's translation context although this is a free function.
QString EffectFamilyName(int family) {
  switch (TEffectFamily(family)) {
    case TEffectFamily::CrossFade:
      return TEffectChooser::tr("Cross-fade");
    case TEffectFamily::Wipe:
      return TEffectChooser::tr("Wipes");
    case TEffectFamily::Push:
      return TEffectChooser::tr("Pushes");
    case TEffectFamily::SlideIn:
      return TEffectChooser::tr("Slide in");
    case TEffectFamily::SlideOut:
      return TEffectChooser::tr("Slide out");
    case TEffectFamily::DiagonalWipe:
      return TEffectChooser::tr("Diagonal wipes");
    case TEffectFamily::CornerBox:
      return TEffectChooser::tr("Boxes from a corner");
    case TEffectFamily::EdgeBox:
      return TEffectChooser::tr("Boxes from an edge");
    case TEffectFamily::BarnDoor:
      return TEffectChooser::tr("Doors");
    case TEffectFamily::Shape:
      return TEffectChooser::tr("Shapes");
    case TEffectFamily::CornerCircle:
      return TEffectChooser::tr("Circles from a corner");
    case TEffectFamily::Clock:
      return TEffectChooser::tr("Clock hands");
    case TEffectFamily::Fan:
      return TEffectChooser::tr("Fans");
    case TEffectFamily::DoubleClock:
      return TEffectChooser::tr("Double clock hands");
    case TEffectFamily::CornerSweep:
      return TEffectChooser::tr("Sweeps round a corner");
    case TEffectFamily::Blinds:
      return TEffectChooser::tr("Blinds");
    case TEffectFamily::CentreBlinds:
      return TEffectChooser::tr("Blinds opening from the middle");
    case TEffectFamily::Comb:
      return TEffectChooser::tr("Combs");
    case TEffectFamily::DiagonalBlinds:
      return TEffectChooser::tr("Diagonal stripes");
    case TEffectFamily::Checker:
      return TEffectChooser::tr("Checkerboards");
    case TEffectFamily::RandomCells:
      return TEffectChooser::tr("Dissolves");
    case TEffectFamily::CellOrder:
      return TEffectChooser::tr("Tiles in order");
    case TEffectFamily::ZoomIn:
      return TEffectChooser::tr("Zoom in");
    case TEffectFamily::ZoomOut:
      return TEffectChooser::tr("Zoom out");
    case TEffectFamily::Squeeze:
      return TEffectChooser::tr("Squeezes");
    case TEffectFamily::StretchCentre:
      return TEffectChooser::tr("Unfold from the middle");
    case TEffectFamily::Fold:
      return TEffectChooser::tr("Folds");
    case TEffectFamily::FadeThrough:
      return TEffectChooser::tr("Fade through black or white");
    case TEffectFamily::WavyWipe:
      return TEffectChooser::tr("Wavy wipes");
    case TEffectFamily::RaggedWipe:
      return TEffectChooser::tr("Ragged wipes");
    case TEffectFamily::SoftWipe:
      return TEffectChooser::tr("Soft wipes");
    case TEffectFamily::Pixelate:
      return TEffectChooser::tr("Pixelate");
    case TEffectFamily::SplitSlide:
      return TEffectChooser::tr("Split slides");
    case TEffectFamily::QuarterSplit:
      return TEffectChooser::tr("Quarter splits");
    case TEffectFamily::GridShapes:
      return TEffectChooser::tr("Grids of shapes");
  }
  return TEffectChooser::tr("Other effects");
}

TEffectChooser::TEffectChooser(QWidget* parent) : QWidget(parent) {
  FTree = new QTreeWidget(this);
  FTree->setObjectName("EffectTree");
  FTree->setHeaderHidden(true);
  FTree->setColumnCount(1);
  FTree->setUniformRowHeights(true);
  FTree->setAccessibleName(tr("Transitions used"));
  FTree->setToolTip(
      tr("The transitions the show picks from, grouped by kind. A checked "
         "group uses all its transitions; select one to see it played."));

  // Families in the order of their first effect.
  std::map<int, QTreeWidgetItem*> families;
  // The map sorts by family number, so this list keeps the order of first appearance for the tree.
  std::vector<QTreeWidgetItem*> order;
  for (int n = 1; n <= kEffectCount; ++n) {
    const TEffectInfo* info = FindEffect(EffectCodeOfListNumber(n));
    // Effects missing from the table share the family -1, shown as "Other effects".
    const int family = info ? int(info->Family) : -1;
    // A first lookup inserts a null pointer. As fam is a reference into the map, the assignment
    // below also stores the new item there.
    QTreeWidgetItem*& fam = families[family];
    if (!fam) {
      fam = new QTreeWidgetItem(QStringList(EffectFamilyName(family)));
      // With auto-tristate the family's box follows its children: checked when all are, partly
      // checked when some are. Setting it checks or clears every child, so the family needs no
      // state of its own.
      fam->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                    Qt::ItemIsAutoTristate);
      fam->setData(0, kNumberRole, 0);
      order.push_back(fam);
    }
    auto* item = new QTreeWidgetItem(fam);
    item->setText(0, QStringLiteral("%1. %2").arg(n).arg(
                         QString::fromStdString(EffectName(EffectCodeOfListNumber(n)))));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemNeverHasChildren);
    item->setData(0, kNumberRole, n);
    // An item shows no check box until it has a check state, so this line both creates the box and
    // switches the effect on.
    item->setCheckState(0, Qt::Checked);
    // Indexed by list number. Slot 0 stays null, which is why the loops over FItems start at 1.
    FItems[n] = item;
  }
  // The count is known only once all effects are handed out: a family of four named "Wipes"
  // becomes "Wipes (4)". Adding it gives the tree ownership of the family and its children.
  for (QTreeWidgetItem* fam : order) {
    fam->setText(0, QStringLiteral("%1 (%2)").arg(fam->text(0)).arg(fam->childCount()));
    FTree->addTopLevelItem(fam);
  }

  auto button = [this](const QString& text, const QString& name, const QString& tip) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Screen readers get the text without the shortcut mark: "N&one" becomes "None".
    b->setAccessibleName(QString(text).remove('&'));
    b->setToolTip(tip);
    return b;
  };
  QPushButton* all = button(tr("&All"), "EffectsAll", tr("Use every transition"));
  QPushButton* none = button(tr("N&one"), "EffectsNone", tr("Use no transition"));
  QPushButton* famAll =
      button(tr("All of this &kind"), "FamilyAll", tr("Use every transition of the selected kind"));
  QPushButton* famNone =
      button(tr("None of this k&ind"), "FamilyNone", tr("Use no transition of the selected kind"));
  // SetAll silences the signals of the single items, so the 156 changes end in one ListChanged. It
  // is sent even when nothing was different before.
  connect(all, &QPushButton::clicked, this, [this] {
    SetAll(true);
    emit ListChanged();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    SetAll(false);
    emit ListChanged();
  });
  connect(famAll, &QPushButton::clicked, this, [this] {
    SetFamily(true);
    emit ListChanged();
  });
  connect(famNone, &QPushButton::clicked, this, [this] {
    SetFamily(false);
    emit ListChanged();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(all);
  buttons->addWidget(none);
  buttons->addStretch();
  buttons->addWidget(famAll);
  buttons->addWidget(famNone);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FTree);
  layout->addLayout(buttons);

  // Connected after the items are filled, so building the tree emits nothing. One click on a
  // family box changes several items and can emit ListChanged several times; a receiver should
  // read the whole list each time.
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
    if (!FSetting) emit ListChanged();
  });
  connect(FTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem*, QTreeWidgetItem*) { emit CurrentChanged(CurrentEffect()); });
  // CurrentChanged fires here, before a caller can connect to it. An owner that needs the starting
  // effect has to ask CurrentEffect, which gives 1.
  FTree->setCurrentItem(FItems[1]);
}

void TEffectChooser::SetEffectList(const std::string& list) {
  std::set<int> on;
  std::istringstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    try {
      size_t used = 0;
      // stoi skips leading blanks and stops at the first character that is no digit, so the "12\r"
      // left by a CR LF line gives 12. Text without a number and numbers too large for int throw,
      // and the line is skipped.
      const int n = std::stoi(line, &used);
      // Numbers such as 0 and 157 are ignored, and the set merges duplicates.
      if (n >= 1 && n <= kEffectCount) on.insert(n);
    } catch (const std::exception&) {
      // not a number: not an effect
    }
  }
  // Each effect is set, not just the listed ones, so an empty list clears them all.
  FSetting = true;
  for (int n = 1; n <= kEffectCount; ++n)
    FItems[n]->setCheckState(0, on.count(n) ? Qt::Checked : Qt::Unchecked);
  FSetting = false;
}

std::string TEffectChooser::EffectList() const {
  std::string out;
  for (int n : Checked()) {
    // The break goes between numbers only: 1, 5 and 12 give "1\r\n5\r\n12", and no checked effect
    // gives an empty string. SetEffectList reads this form back to the same choice.
    if (!out.empty()) out += "\r\n";
    out += std::to_string(n);
  }
  return out;
}

std::set<int> TEffectChooser::Checked() const {
  std::set<int> on;
  for (int n = 1; n <= kEffectCount; ++n)
    if (FItems[n]->checkState(0) == Qt::Checked) on.insert(n);
  return on;
}

void TEffectChooser::SetChecked(int listNumber, bool on) {
  // Keeps the index inside FItems and away from its null slot 0. Other numbers change nothing.
  if (listNumber < 1 || listNumber > kEffectCount) return;
  FSetting = true;
  FItems[listNumber]->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  FSetting = false;
}

void TEffectChooser::SetAll(bool on) {
  FSetting = true;
  for (int n = 1; n <= kEffectCount; ++n)
    FItems[n]->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  FSetting = false;
}

void TEffectChooser::SetFamily(bool on) {
  QTreeWidgetItem* item = FTree->currentItem();
  if (!item) return;
  // An effect has its family as parent, while a family is a top-level item without one, so either
  // may be the current item.
  QTreeWidgetItem* fam = item->parent() ? item->parent() : item;
  FSetting = true;
  for (int i = 0; i < fam->childCount(); ++i)
    fam->child(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  FSetting = false;
}

int TEffectChooser::CurrentEffect() const {
  QTreeWidgetItem* item = FTree->currentItem();
  if (!item) return 0;
  // A family has the number 0, so its first effect stands in for it and the caller still gets
  // something to play.
  if (!item->parent() && item->childCount() > 0) item = item->child(0);
  return item->data(0, kNumberRole).toInt();
}

void TEffectChooser::SetCurrentEffect(int listNumber) {
  // A number outside the list leaves the current item as it was. A new item emits CurrentChanged,
  // just as a click does.
  if (listNumber >= 1 && listNumber <= kEffectCount) FTree->setCurrentItem(FItems[listNumber]);
}

}  // namespace qv::maker
