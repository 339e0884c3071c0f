// Shared pieces of the player's widget tests: a folder of their own, and a driver that
// answers message boxes as a user would.
#pragma once

#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// A fresh folder, removed with its contents at the end of the test.
class TTempFolder {
 public:
  TTempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "qv-player-XXXXXX").string();
    FPath = ::mkdtemp(t.data()) ? t : std::string();
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// One message box as the user saw it.
struct TSeenBox {
  QString Title;
  QString Text;
  QStringList Buttons;  // left to right
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  bool BusyCursor = false;  // the hourglass showed over it
};

// Answers the message boxes that open while it lives, in order: each answer is the
// caption of the button to click, "<Esc>" to press Escape or "<Close>" for the
// window's close box. A box
// that opens when no answer is left is clicked on its first button.
class TBoxDriver {
 public:
  explicit TBoxDriver(std::vector<QString> answers) : FAnswers(answers.begin(), answers.end()) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }
  std::vector<TSeenBox> Seen;

 private:
  void Poll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible() || box->property("qvAnswered").toBool()) continue;
      box->setProperty("qvAnswered", true);
      TSeenBox seen{box->windowTitle(), box->text(), {}, box->icon(), false};
      // The buttons as the user sees them, left to right.
      QList<QAbstractButton*> shown = box->buttons();
      std::sort(shown.begin(), shown.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
      });
      for (QAbstractButton* b : shown) seen.Buttons << b->text();
      const QCursor* c = QApplication::overrideCursor();
      seen.BusyCursor = c && c->shape() == Qt::WaitCursor;
      Seen.push_back(seen);
      QString answer = FAnswers.empty() ? QString() : FAnswers.front();
      if (!FAnswers.empty()) FAnswers.pop_front();
      QAbstractButton* target = box->buttons().isEmpty() ? nullptr : box->buttons().front();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == answer) target = b;
      if (answer == "<Esc>") {
        QTest::keyClick(box, Qt::Key_Escape);
      } else if (answer == "<Close>") {
        box->close();
      } else if (target) {
        target->click();
      }
      return;
    }
  }

  std::deque<QString> FAnswers;
  QTimer FTimer;
};

}  // namespace qv::test
