// The settings the show builder gives a new show; doc/show-settings.md lists them.
#include <string>

#include "app/settings_json.h"

namespace qv {

TSSExeSettings DefaultShowSettings() {
  TSSExeSettings s;
  s.SS_StartupPage = true;
  s.SS_ViewButton = true;
  s.SS_ExportButton = true;
  s.SS_BColor = 0x000000;  // clBlack
  s.SS_DelayTime = 5;
  s.SS_RandomPlay = false;
  s.SS_Stretch = false;
  s.SS_Smooth = true;
  s.SS_UseEffects = true;
  s.SS_UseRepeat = true;
  s.SS_Music = 1;  // stored order
  s.SS_TransitionalTime = 1;
  s.SS_UseText = true;
  s.SS_Text = "($C2)  ($H1)";  // base file name, then the EXIF date and time
  s.SS_TextAlign = 2;
  s.SS_TextPosition = 6;  // bottom right, moved 10 pixels in from both edges
  s.SS_TextShadow = true;
  s.SS_TextColor = 0xFFFFFF;  // clWhite
  s.SS_TextX = -10;
  s.SS_TextY = -10;
  s.SS_TextBackground = false;
  s.SS_TextBackgroundColor = 0x000000;
  s.SS_TextRound = true;
  s.SS_TextFont = "宋体";
  s.SS_TextSize = 14;
  s.SS_TextTrans = 100;
  // Every transition effect, one number per line.
  for (int n = 1; n <= 156; ++n) {
    if (n > 1) s.SS_EffectList += "\r\n";
    s.SS_EffectList += std::to_string(n);
  }
  s.FullBKColor = 0x000000;
  s.BestFitWhenOpen = 1;     // shrink large images to fit, show small ones at 100 %
  s.MouseWheelFunction = 0;  // previous / next image
  return s;
}

}  // namespace qv
