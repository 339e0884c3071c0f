// A button that shows a stored colour and opens the colour dialog to change it.
#pragma once

#include <QPushButton>

#include "app/settings_record.h"

namespace qv::maker {

class TColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TColorButton(QWidget* parent = nullptr);

  // The colour as stored (0x00BBGGRR, or a system colour with the top bit set, kept as
  // it is until the user picks another).
  TColor Color() const { return FColor; }
  void SetColor(TColor c);  // no signal

  // 0x00BBGGRR of an RGB colour.
  static TColor FromQColor(const QColor& c);

 signals:
  // The user picked a colour.
  void ColorChanged(TColor c);

 private:
  void Pick();
  void UpdateLook();

  TColor FColor = 0;
};

}  // namespace qv::maker
