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

// The families the effects are built from; each table entry is a family plus two
// small parameters (a direction, a count, a variant) whose meaning the family gives.
enum class TEffectFamily {
  CrossFade,       // linear blend
  Wipe,            // A: edge the new picture comes from (TEdge)
  Push,            // A: edge; the new picture pushes the old one out
  SlideIn,         // A: direction (TDirection); the new picture slides over the old
  SlideOut,        // A: direction; the old picture slides away off the new
  DiagonalWipe,    // A: corner (TCorner) the new picture comes from
  CornerBox,       // A: corner a rectangle grows from
  EdgeBox,         // A: edge whose middle a rectangle grows from
  BarnDoor,        // A: 0 open vertical, 1 open horizontal, 2 close vertical, 3 close horizontal
  Shape,           // A: TShape, B: 1 grows the new picture, 0 shrinks the old one
  CornerCircle,    // A: corner a circle grows from
  Clock,           // A: start (0 top, 1 right, 2 bottom, 3 left), B: 1 clockwise, 0 not
  Fan,             // A: edge the fan opens from
  DoubleClock,     // B: 1 clockwise, 0 not
  CornerSweep,     // A: corner, B: 1 clockwise, 0 not
  Blinds,          // A: 0 horizontal slats, 1 vertical, B: slat count
  CentreBlinds,    // A: orientation; slats open from their middle line
  Comb,            // A: orientation, B: slat count; neighbours wipe from opposite sides
  DiagonalBlinds,  // A: 0 falling, 1 rising stripes, B: stripe count along the diagonal
  Checker,         // A: 0 across, 1 down, B: cells along the shorter side
  RandomCells,     // A, B: cell width and height (0 means the whole side; negative:
                   // a share of the shorter side, -k = side / k)
  CellOrder,       // A: TCellOrder; a grid of cells is filled in that order
  ZoomIn,          // A: anchor (0 centre, 1 + TCorner): the new picture grows from it
  ZoomOut,         // A: anchor: the old picture shrinks into it
  Squeeze,         // A: edge; the new picture stretches in while the old one squeezes
  StretchCentre,   // A: 0 horizontal, 1 vertical: the new picture unfolds from the middle
  Fold,            // A: 0 to the left, 1 upwards: the old picture folds away over the new
  FadeThrough,     // A: 0 black, 1 white
  WavyWipe,        // A: edge
  RaggedWipe,      // A: edge; a seeded ragged front
  SoftWipe,        // A: edge; a blended front
  Pixelate,        // the old picture coarsens into blocks, the new one sharpens out of them
  SplitSlide,    // A: 0 horizontal, 1 vertical, B: 1 the new halves close in, 0 the old halves part
  QuarterSplit,  // B: 1 the new quarters close in, 0 the old quarters part
  GridShapes,    // A: TShape of each cell, B: cells along the shorter side
};

enum TEdge { EdgeLeft, EdgeRight, EdgeTop, EdgeBottom };
// Directions of movement are named by the edge or corner the movement starts from.
enum TDirection {
  FromLeft,
  FromRight,
  FromTop,
  FromBottom,
  FromTopLeft,
  FromTopRight,
  FromBottomLeft,
  FromBottomRight
};
enum TCorner { CornerTopLeft, CornerTopRight, CornerBottomLeft, CornerBottomRight };
enum TShape {
  ShapeBox,
  ShapeCross,
  ShapeDiamond,
  ShapeCircle,
  ShapeEllipse,
  ShapeStar,
  ShapeTriangle,
  ShapeHexagon
};
enum TCellOrder {
  OrderSpiralIn,
  OrderSpiralOut,
  OrderSnakeRows,
  OrderSnakeColumns,
  OrderDiagonal,
  OrderRows
};

struct TEffectInfo {
  int Code;
  TEffectFamily Family;
  int A, B;
  const char* Name;
  // Every pixel of every frame is the pixel at the same place of one of the two
  // pictures (no movement, no blending).
  bool Masked;
};

// The table entry of a view code, or nullptr for a code no list number reaches.
const TEffectInfo* FindEffect(int code);

// Renders the frame of effect 'code' at 'progress' (clamped to 0 ... 1) from 'from' to
// 'to' into 'out'. from and to have the same size and format (ARGB32_Premultiplied or
// RGB32); out is made that size and format. progress 0 gives exactly 'from', 1
// exactly 'to'. seed makes random elements (dissolves, random blocks) reproducible;
// one transition uses one seed for all its frames. An unknown code renders a
// cross-fade. Pictures of another format are drawn as ARGB32_Premultiplied (and out
// gets that format); when from is null or its size differs from to's, out is to.
// out's buffer is reused when it already has the right size and format and is not
// shared, so a runner passing the same out every frame allocates nothing.
void RenderEffectFrame(int code, const QImage& from, const QImage& to, double progress,
                       uint32_t seed, QImage& out);

}  // namespace qv
