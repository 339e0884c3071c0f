/*
 * Shows a horizontal strip of thumbnails in cells of equal width, placed by index and shifted by
 * the scroll bar's value. LoadThumbnails creates the items without pictures; StartDecoding then
 * requests the pictures, and Delivered stores each answer and repaints its cell. Clicks and bound
 * keys both end in SelectThumbnail, which moves selection and focus, scrolls and reports through
 * OnChange. Pending requests know their item only by index, so items must keep their positions
 * until the answers are in.
 */
#include "browser/window/thumb_strip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/catalogue.h"
#include "base/failure_guard.h"
#include "browser/browser_keys.h"
#include "ui/event_guard.h"
#include "ui/key_input.h"

namespace qv {

namespace {
// The label row starts at y 2 + 124 = 126 and ends before 142, which is also where ItemAt stops
// finding items.
constexpr int kIconCellTop = 2;
constexpr int kIconCellHeight = 124;
constexpr int kLabelCellHeight = 16;
}  // namespace

// Gives a null image for a document that was not decoded or a size that leaves no area; DrawItem
// then leaves the picture out.
QImage StripPicture(const TPictureDocument& doc) {
  const QImage& picture = doc.Image;
  if (!doc.Facts.Decoded || picture.isNull()) return {};
  const TIntRect r = ThumbPictureRect(picture.width(), picture.height(), 0, 0);
  if (r.Width <= 0 || r.Height <= 0) return {};
  // The source gives thumbnails at the strip's box already, opaque ones without alpha (a
  // third less memory for a large show): usually the document's own picture, shared.
  QImage scaled = picture.scaled(r.Width, r.Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // QImage returns itself, sharing its pixels, when neither the size nor the format changes, so
  // the usual case copies nothing.
  return scaled.hasAlphaChannel() ? scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  : scaled.convertToFormat(QImage::Format_RGB888);
}

TThumbStrip::TThumbStrip(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // The viewport receives the mouse, so tracking is set there; mouseMoveEvent needs moves without
  // a button held.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(pal);
  horizontalScrollBar()->setSingleStep(kStripSpacingX / 2);
  // One buffer serves all items; DrawItem refills it each time.
  FInfoStrip = QImage(kThumbBoxWidth, 12, QImage::Format_RGB32);
}

TThumbStrip::~TThumbStrip() = default;

// Returns the sum of the recorded file sizes. The catalogue index becomes the item's key, so strip
// and catalogue positions agree when the strip starts empty.
int64_t TThumbStrip::LoadThumbnails(TMediaCatalogue& catalogue) {
  int64_t total = 0;
  for (int n = 0; n < catalogue.ImageCount(); ++n) {
    // A record that cannot be read still gets its item; its picture is the image's own,
    // decoded small by the source.
    TStoredThumbnail stored;
    catalogue.ReadThumbnail(n, stored, false);
    TMyMCThumbnail record;
    record.FileName = stored.FileName;
    record.Width = stored.Width;
    record.Height = stored.Height;
    record.FileSize = int(stored.FileSize);
    record.ImageType = stored.ImageType;
    total += record.FileSize;
    AddItem(std::move(record), TPictureKey(n));
  }
  return total;
}

// Requests no picture; an item added after StartDecoding waits for another call of it.
void TThumbStrip::AddItem(TMyMCThumbnail record, TPictureKey key) {
  TItem item;
  item.Record = std::move(record);
  item.Key = std::move(key);
  FItems.push_back(std::move(item));
  UpdateScrollRange();
}

void TThumbStrip::StartDecoding() {
  FDecodingStarted = true;
  // The focused item first, then the visible ones, then the rest from left to right: the
  // source answers thumbnails in the order they were asked for.
  const int first = std::max(0, ViewOrigin() / kStripSpacingX);
  // The two extra cells cover those cut off at the edges. If the spacing were 100, a 950 wide view
  // at origin 60 would touch cells 0 to 10, and 9 + 2 = 11.
  const int visible = viewport()->width() / kStripSpacingX + 2;
  std::vector<int> order;
  order.reserve(FItems.size());
  if (FFocused >= 0 && FFocused < Count()) order.push_back(FFocused);
  for (int i = first; i < Count() && i < first + visible; ++i)
    if (i != FFocused) order.push_back(i);
  // Each index enters the order once. With 10 items, focus 7, first 2 and visible 4, the order is
  // 7, 2, 3, 4, 5, 0, 1, 6, 8, 9.
  for (int i = 0; i < Count(); ++i)
    if ((i < first || i >= first + visible) && i != FFocused) order.push_back(i);
  for (int i : order) {
    TItem& item = FItems[size_t(i)];
    if (item.Done) continue;
    // Nothing will ever arrive for such an item, so it counts as done; otherwise AllDecoded could
    // not become true.
    if (!FSource || !item.Key.Valid()) {
      item.Done = true;
      continue;
    }
    // The strip may go before the answer comes: the pointer tells.
    FSource->Request(item.Key, TPictureLevel::Thumbnail,
                     [strip = QPointer<TThumbStrip>(this), i](TDocumentPtr doc) {
                       if (strip && doc)
                         GuardEvent("thumbnail arrived", [&] { strip->Delivered(i, *doc); });
                     });
  }
}

void TThumbStrip::Delivered(int index, const TPictureDocument& doc) {
  if (index < 0 || index >= Count()) return;
  TItem& item = FItems[size_t(index)];
  // A repeated StartDecoding asks again for items still unanswered; the later answer is dropped
  // here.
  if (item.Done) return;
  item.Done = true;
  item.Record.Bitmap = StripPicture(doc);
  // The cell is computed on arrival, so it follows any scrolling since the request.
  const TIntRect cell = IconCell(index);
  viewport()->update(cell.Left, cell.Top, cell.Width, cell.Height);
}

// For an unfinished item the picture is fetched from the source but not stored, so the pending
// answer is still taken by Delivered. A failure gives a null image.
QImage TThumbStrip::ThumbnailPicture(int i) const {
  if (i < 0 || i >= Count()) return {};
  const TItem& item = FItems[size_t(i)];
  if (item.Done || !FSource || !item.Key.Valid()) return item.Record.Bitmap;
  return SwallowFailuresOr(QImage(), "ThumbnailPicture", [&] {
    return StripPicture(*FSource->Get(item.Key, TPictureLevel::Thumbnail));
  });
}

bool TThumbStrip::AllDecoded() const {
  return std::all_of(FItems.begin(), FItems.end(), [](const TItem& i) { return i.Done; });
}

void TThumbStrip::WaitForDecoding() {
  if (FSource) FSource->WaitIdle();
  // Queued calls are posted as MetaCall events; sending them here runs those already waiting
  // without a return to the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

int TThumbStrip::ViewOrigin() const {
  return horizontalScrollBar()->value();
}

// In viewport coordinates, so Left is negative for a cell that begins before the visible part.
TIntRect TThumbStrip::IconCell(int index) const {
  return {index * kStripSpacingX - ViewOrigin(), kIconCellTop, kStripSpacingX, kIconCellHeight};
}

TIntRect TThumbStrip::LabelCell(int index) const {
  return {index * kStripSpacingX - ViewOrigin(), kIconCellTop + kIconCellHeight, kStripSpacingX,
          kLabelCellHeight};
}

void TThumbStrip::UpdateScrollRange() {
  const int content = Count() * kStripSpacingX;
  // Zero when everything fits, which also hides the bar under the as-needed policy. Content of
  // 1000 in a 400 wide view scrolls to 600.
  horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
}

void TThumbStrip::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollRange();
}

bool TThumbStrip::viewportEvent(QEvent* e) {
  return QAbstractScrollArea::viewportEvent(e);
}

void TThumbStrip::ClearThumbnailSelection() {
  for (TItem& item : FItems) item.Selected = false;
  viewport()->update();
}

// An index outside the strip changes nothing. With select false the old selection is still
// cleared, and the focus still moves and is reported. OnChange comes last so that the handler
// finds the new focus in place.
void TThumbStrip::SelectThumbnail(int index, bool select) {
  if (index < 0 || index >= Count()) return;
  ClearThumbnailSelection();
  if (select) FItems[size_t(index)].Selected = true;
  MakeVisible(index);
  // Clearing and setting the selection changes the focused item's state even when it
  // was focused already: that counts as a change too (the status line is rewritten).
  FFocused = index;
  viewport()->update();
  if (OnChange) OnChange(index);
}

// Scrolls no further than needed: a cell off the left is aligned left, one off the right is
// aligned right. With spacing 100, width 450 and origin 0, index 5 scrolls to 600 - 450 = 150.
void TThumbStrip::MakeVisible(int index) {
  if (index < 0 || index >= Count()) return;
  const int left = index * kStripSpacingX;
  QScrollBar* bar = horizontalScrollBar();
  if (left < bar->value())
    bar->setValue(left);
  else if (left + kStripSpacingX > bar->value() + viewport()->width())
    bar->setValue(left + kStripSpacingX - viewport()->width());
}

int TThumbStrip::ItemAt(QPoint pos) const {
  if (pos.y() < kIconCellTop || pos.y() >= kIconCellTop + kIconCellHeight + kLabelCellHeight)
    return -1;
  const int x = pos.x() + ViewOrigin();
  // Division truncates toward zero, so a small negative x would otherwise hit item 0.
  if (x < 0) return -1;
  const int index = x / kStripSpacingX;
  return index < Count() ? index : -1;
}

void TThumbStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const int index = ItemAt(e->position().toPoint());
    if (index >= 0) SelectThumbnail(index, true);
  }
  QAbstractScrollArea::mousePressEvent(e);
}

void TThumbStrip::mouseMoveEvent(QMouseEvent* e) {
  // ListViewMouseMove: the strip takes the keyboard while the application is active.
  if (!hasFocus() && QApplication::activeWindow()) setFocus();
  QAbstractScrollArea::mouseMoveEvent(e);
}

void TThumbStrip::keyPressEvent(QKeyEvent* e) {
  const std::optional<TStripCommand> command =
      FindBinding(StripKeyTable(), KeyOf(*e), ModifiersOf(e->modifiers()));
  if (!command) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  // The last argument is the number of whole cells in view. A target outside the strip is ignored
  // by SelectThumbnail, yet the key still counts as handled.
  SelectThumbnail(StripTarget(*command, FFocused, Count(), viewport()->width() / kStripSpacingX),
                  true);
  e->accept();
}

void TThumbStrip::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  for (int i = 0; i < Count(); ++i) {
    const TIntRect cell = IconCell(i);
    // Adding the origin back turns the cell's viewport position into the content position compared
    // with the scrolled range.
    if (!ThumbItemPainted(cell.Left + ViewOrigin(), ViewOrigin(), viewport()->width())) continue;
    SwallowFailures("DrawItem", [&] { DrawItem(p, i); });
  }
}

// The index must be valid. The frame is filled, so it has to be drawn before the picture and the
// texts.
void TThumbStrip::DrawItem(QPainter& p, int index) {
  TItem& item = FItems[size_t(index)];
  const QColor listColour = viewport()->palette().color(QPalette::Window);
  const TIntRect frame = ThumbFrame(IconCell(index));
  if (frame.Width <= 0) return;

  // Frame: a rounded rectangle filled with the list's colour.
  const TFrameStyle style = ThumbFrameStyle(index == FFocused, item.Selected);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(QColor(style.R, style.G, style.B));
  pen.setWidth(style.PenWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(listColour);
  // The outline reaches one pixel beyond the given size, hence the - 1. The call takes radii, so
  // Corner is halved.
  p.drawRoundedRect(QRect(frame.Left, frame.Top, frame.Width - 1, frame.Height - 1),
                    style.Corner / 2.0, style.Corner / 2.0);
  p.restore();

  // Picture, already at its drawn size.
  const TMyMCThumbnail& r = item.Record;
  if (!r.Bitmap.isNull()) {
    const int dw = r.Bitmap.width(), dh = r.Bitmap.height();
    // Centred in the thumbnail box, which starts 5 right and 8 below the frame's corner; a picture
    // 20 narrower than the box starts at frame.Left + 15.
    p.drawImage(QPoint(frame.Left + 5 + (kThumbBoxWidth - dw) / 2,
                       frame.Top + 8 + (kThumbBoxHeight - dh) / 2),
                r.Bitmap);
  }

  // Size-and-type line.
  FInfoStrip.fill(listColour);
  {
    // The block ends this painter before the buffer is drawn onto the viewport.
    QPainter sp(&FInfoStrip);
    QFont f("Verdana");
    f.setPixelSize(9);  // 7 points
    sp.setFont(f);
    sp.setPen(QColor(80, 80, 80));
    const TSizeLine line = ThumbSizeLine(r.Width, r.Height, r.ImageType);
    const QRect box(0, 0, kSizeLineRight, FInfoStrip.height());
    if (!line.Left.empty())
      sp.drawText(QRect(2, 0, kThumbBoxWidth - 2, FInfoStrip.height()),
                  Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(line.Left));
    if (!line.Right.empty())
      sp.drawText(box, Qt::AlignRight | Qt::AlignTop, QString::fromStdString(line.Right));
  }
  p.drawImage(QPoint(frame.Left + 5, frame.Top + 99), FInfoStrip);

  // Name, shortened once.
  const TIntRect label = LabelCell(index);
  if (label.Width > 5) {
    const QRect box(label.Left + (label.Width - kThumbBoxWidth) / 2, label.Top, kThumbBoxWidth,
                    label.Height);
    const QFontMetrics fm(font());
    // Measured with the widget's font at the first paint; later paints reuse the stored name.
    if (item.Record.DisplayName.empty())
      item.Record.DisplayName = ShortenName(item.Record.FileName, [&](std::string_view s) {
        return fm.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size())));
      });
    const QString name = QString::fromStdString(item.Record.DisplayName);
    // A name wider than the box starts at its left edge and is cut by the clip.
    const int offset = std::max(0, (kThumbBoxWidth - fm.horizontalAdvance(name)) / 2);
    p.save();
    p.setClipRect(box);
    p.setPen(Qt::black);
    // The point given to drawText is the baseline, so the ascent is added to the top.
    p.drawText(QPoint(box.left() + offset, box.top() + fm.ascent()), name);
    p.restore();
  }
}

}  // namespace qv
