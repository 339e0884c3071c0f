// The transition effects: one table maps each view effect code to a family, its
// parameters and a name, and one function renders any frame of any effect. Every
// effect is a pure function of (start picture, end picture, progress 0 ... 1): no
// state between frames, so any frame can be rendered (and tested) on its own.
//
// Show effect list numbers 1 ... 156 map to view codes: 1 -> 1 (cross-fade),
// 2 -> 5, 3 -> 7, 4 -> 9, 5 -> 11 (wipes from the left, right, top, bottom),
// n -> n + 7 for n = 6 ... 156 (codes 13 ... 163).
// Qt Gui only: quorvex-pack renders contact sheets with it.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace qv {

// The view code of a list number 1 ... 156; 0 for anything else.
int EffectCodeOfListNumber(int n);
// The duration in ms of list number n at speed step T: T * 500 + 1500 for 1, else
// T * 380 + 1500.
int EffectDurationMs(int n, int transitionalTime);
// A short English name of the effect with this view code ("" when unknown).
std::string EffectName(int code);

// Renders the frame of effect 'code' at 'progress' (clamped to 0 ... 1) from 'from' to
// 'to' into 'out'. from and to have the same size and format (ARGB32_Premultiplied or
// RGB32); out is made that size and format. progress 0 gives exactly 'from', 1
// exactly 'to'. seed makes random elements (dissolves, random blocks) reproducible;
// one transition uses one seed for all its frames. An unknown code renders a
// cross-fade.
void RenderEffectFrame(int code, const QImage& from, const QImage& to, double progress,
                       uint32_t seed, QImage& out);

}  // namespace qv
