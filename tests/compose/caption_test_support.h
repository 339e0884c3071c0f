// What the caption tests share: the plain caption settings whose geometry the tests
// know exactly.
#pragma once

#include "app/settings_record.h"

namespace qv::test {

// White DejaVu Sans at 14 points, no box, no shadow, bottom right: a fixed font for
// exact geometry.
inline TSSExeSettings PlainCaptionSettings() {
  TSSExeSettings s;
  s.SS_UseText = true;
  s.SS_TextFont = "DejaVu Sans";
  s.SS_TextSize = 14;
  s.SS_TextColor = 0xFFFFFF;
  s.SS_TextPosition = 6;
  s.SS_TextTrans = 100;
  return s;
}

}  // namespace qv::test
