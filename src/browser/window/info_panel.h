// The information panel (InfoPanel, 300 x 442): the file facts in a group box and, on
// two tabs, the EXIF grid and the JPEG comment. It only shows texts; what they say is
// decided by InfoPanelTexts.
#pragma once

#include <QFrame>

#include "browser/info_texts.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace qv {

class TInfoPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TInfoPanel(QWidget* parent = nullptr);
  void Fill(const TInfoPanelTexts& t);

 protected:
  // The panel takes the mouse itself: nothing over it reaches the view beneath.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 public:
  QGroupBox* GroupBox1;
  QLabel* Info_FileName;
  QLabel* Info_Size;
  QLabel* Info_Attributes;
  QLabel* Info_DateTime;
  QTabWidget* PageControl1;
  QTableWidget* Grid;
  QPlainTextEdit* Info_Description;
};

}  // namespace qv
