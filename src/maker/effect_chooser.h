// The chooser of the transitions a show uses: the 156 effects grouped by family in a
// tree with check boxes (a family's box checks or clears all its effects), with "All"
// and "None" for everything and for the current family.
#pragma once

#include <QWidget>
#include <set>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace qv::maker {

class TEffectChooser : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEffectCount = 156;

  explicit TEffectChooser(QWidget* parent = nullptr);

  // Checks the effects a stored list names (numbers one per line; other lines are
  // skipped). No signal.
  void SetEffectList(const std::string& list);
  // The checked effects, one number per line (CR LF) in ascending order.
  std::string EffectList() const;
  std::set<int> Checked() const;
  void SetChecked(int listNumber, bool on);
  void SetAll(bool on);
  // Checks or clears every effect of the current item's family.
  void SetFamily(bool on);

  // The effect of the current item (the first of a family), 0 when none.
  int CurrentEffect() const;
  void SetCurrentEffect(int listNumber);

  QTreeWidget* Tree() const { return FTree; }

 signals:
  // The user checked or cleared effects.
  void ListChanged();
  // The current effect changed (its list number).
  void CurrentChanged(int listNumber);

 private:
  QTreeWidget* FTree = nullptr;
  QTreeWidgetItem* FItems[kEffectCount + 1] = {};
  bool FSetting = false;
};

// The family's name in plain words.
QString EffectFamilyName(int family);

}  // namespace qv::maker
