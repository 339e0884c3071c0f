/*
 * Holds one stored colour and derives the button's icon and text from it. A click leads through
 * Pick to SetColor and then ColorChanged, while SetColor called from code stays silent.
 */
#include "maker/color_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "compose/colors.h"
#include "ui/event_guard.h"

namespace qv::maker {

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this,
          [this] { GuardEvent("TColorButton::Pick", [&] { Pick(); }); });
  UpdateLook();
}

TColor TColorButton::FromQColor(const QColor& c) {
  // Red lands in the low byte, so #FF8000 becomes 0x000080FF. Alpha is dropped.
  return TColor(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}

void TColorButton::SetColor(TColor c) {
  FColor = c;
  UpdateLook();
}

void TColorButton::Pick() {
  const QColor chosen =
      QColorDialog::getColor(ColorFromTColor(FColor), this,
                             accessibleName().isEmpty() ? tr("Choose a colour") : accessibleName());
  if (!chosen.isValid()) return;  // cancelled
  const TColor c = FromQColor(chosen);
  // Compares stored values: a system colour accepted unchanged in the dialog comes back as plain
  // RGB, which differs, so it is replaced and signalled.
  if (c == FColor) return;
  SetColor(c);
  emit ColorChanged(c);
}

void TColorButton::UpdateLook() {
  const QColor c = ColorFromTColor(FColor);
  QPixmap swatch(32, 16);
  swatch.fill(c);
  {
    // The block ends the painter before the pixmap goes into the icon.
    QPainter p(&swatch);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  }
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
  setText(c.name(QColor::HexRgb).toUpper());
}

}  // namespace qv::maker
