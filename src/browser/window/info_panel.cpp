/*
 * Builds a fixed-size panel of file facts once and afterwards only replaces the texts in it. The
 * constructor creates the fact labels, the EXIF grid and the read-only comment box, and gives
 * every grid cell an item. Fill depends on those items and overwrites each text it is given, so
 * nothing of the previous picture stays behind.
 */
#include "browser/window/info_panel.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QWheelEvent>

#include "browser/full_screen_logic.h"
#include "ui/fonts.h"

namespace qv {

TInfoPanel::TInfoPanel(QWidget* parent) : QFrame(parent) {
  setFixedSize(kInfoPanelWidth, kInfoPanelHeight);
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // Without tracking, moves made with no button held would not be delivered to mouseMoveEvent.
  setMouseTracking(true);

  GroupBox1 = new QGroupBox("文件信息", this);
  GroupBox1->setGeometry(2, 2, kInfoPanelWidth - 4, 109);
  const char* captions[] = {"文件名:", "大小:", "属性:", "日期时间:"};
  const int tops[] = {21, 42, 64, 84};
  const int widths[] = {225, 173, 221, 206};
  QLabel** values[] = {&Info_FileName, &Info_Size, &Info_Attributes, &Info_DateTime};
  // The arrays run in parallel, and values holds the addresses of the member pointers. For i = 1
  // the value label is placed at y 42, 173 wide, and stored in Info_Size.
  for (int i = 0; i < 4; ++i) {
    auto* caption = new QLabel(captions[i], GroupBox1);
    caption->setFont(SongFont(12));
    caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    caption->setGeometry(4, tops[i], 62, 16);
    auto* value = new QLabel(GroupBox1);
    value->setFont(SongFont(12));
    value->setGeometry(69, tops[i], widths[i], 16);
    value->setStyleSheet("color: black");
    // A file name that looks like markup is shown literally; a QLabel would otherwise detect rich
    // text by itself.
    value->setTextFormat(Qt::PlainText);
    *values[i] = value;
  }
  Info_FileName->setCursor(Qt::PointingHandCursor);

  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(2, 113, kInfoPanelWidth - 4, kInfoPanelHeight - 115);
  Grid = new QTableWidget(kExifGridRows, 2);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(22);
  Grid->setColumnWidth(0, 100);
  Grid->setColumnWidth(1, 187);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const auto& labels = ExifGridLabels();
  for (int r = 0; r < kExifGridRows; ++r) {
    Grid->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(labels[size_t(r)])));
    // Fill writes through item(r, 1), which is null for a cell that was never given an item.
    Grid->setItem(r, 1, new QTableWidgetItem());
  }
  PageControl1->addTab(Grid, "EXIF");
  Info_Description = new QPlainTextEdit;
  Info_Description->setReadOnly(true);
  Info_Description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  PageControl1->addTab(Info_Description, "注释");
  PageControl1->setCurrentIndex(0);
}

void TInfoPanel::Fill(const TInfoPanelTexts& t) {
  for (int r = 0; r < kExifGridRows; ++r)
    Grid->item(r, 1)->setText(QString::fromStdString(t.Grid[size_t(r)]));
  Info_FileName->setText(QString::fromStdString(t.FileName));
  Info_Attributes->setText(QString::fromStdString(t.Attributes));
  // Every line break of the comment makes a memo line.
  QString comment = QString::fromStdString(t.Description);
  // Pairs go first, otherwise each "\r\n" would turn into two breaks. "a\r\nb\rc" becomes three
  // lines.
  comment.replace("\r\n", "\n").replace('\r', '\n');
  Info_Description->setPlainText(comment);
  Info_Size->setText(QString::fromStdString(t.Size));
  Info_DateTime->setText(QString::fromStdString(t.DateTime));
}

// An accepted mouse event is not passed on to the parent widget. The same holds for the handlers
// below.
void TInfoPanel::mousePressEvent(QMouseEvent* e) {
  e->accept();
}
void TInfoPanel::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
}
void TInfoPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
}
void TInfoPanel::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
}
void TInfoPanel::wheelEvent(QWheelEvent* e) {
  e->accept();
}

}  // namespace qv
