// The effect table: every view code a show list number can reach, with its family,
// parameters and name. Codes 1, 5, 7, 9 and 11 are the fixed cross-fade and wipes;
// codes 13 ... 163 are our own designs.
#include "ui/effects/effect_table.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace qv {
namespace {

using F = TEffectFamily;

// Looks up effects in one constant table that lists them in list-number order, so entry n - 1
// belongs to list number n. A list number first becomes a view code, and that code then finds its
// entry by binary search, which supplies the family and parameters for rendering or the name for
// display. The rows must therefore stay in strictly ascending code order, since an entry out of
// place could be missed. A and B mean nothing without the family: in the RandomCells rows 2, 2 is
// a cell size in pixels, while -24, -24 is the shorter side divided by 24. SlideOut directions
// name the starting side, so FromLeft moves towards the right.
constexpr TEffectInfo kEffects[] = {
    {1, F::CrossFade, 0, 0, "cross-fade", false},
    {5, F::Wipe, EdgeLeft, 0, "wipe from the left", true},
    {7, F::Wipe, EdgeRight, 0, "wipe from the right", true},
    {9, F::Wipe, EdgeTop, 0, "wipe from the top", true},
    {11, F::Wipe, EdgeBottom, 0, "wipe from the bottom", true},
    {13, F::Push, EdgeLeft, 0, "push from the left", false},
    {14, F::Push, EdgeRight, 0, "push from the right", false},
    {15, F::Push, EdgeTop, 0, "push from the top", false},
    {16, F::Push, EdgeBottom, 0, "push from the bottom", false},
    {17, F::SlideIn, FromLeft, 0, "slide in from the left", false},
    {18, F::SlideIn, FromRight, 0, "slide in from the right", false},
    {19, F::SlideIn, FromTop, 0, "slide in from the top", false},
    {20, F::SlideIn, FromBottom, 0, "slide in from the bottom", false},
    {21, F::SlideIn, FromTopLeft, 0, "slide in from the top left", false},
    {22, F::SlideIn, FromTopRight, 0, "slide in from the top right", false},
    {23, F::SlideIn, FromBottomLeft, 0, "slide in from the bottom left", false},
    {24, F::SlideIn, FromBottomRight, 0, "slide in from the bottom right", false},
    {25, F::SlideOut, FromLeft, 0, "slide out towards the right", false},
    {26, F::SlideOut, FromRight, 0, "slide out towards the left", false},
    {27, F::SlideOut, FromTop, 0, "slide out towards the bottom", false},
    {28, F::SlideOut, FromBottom, 0, "slide out towards the top", false},
    {29, F::SlideOut, FromTopLeft, 0, "slide out towards the bottom right", false},
    {30, F::SlideOut, FromTopRight, 0, "slide out towards the bottom left", false},
    {31, F::SlideOut, FromBottomLeft, 0, "slide out towards the top right", false},
    {32, F::SlideOut, FromBottomRight, 0, "slide out towards the top left", false},
    {33, F::DiagonalWipe, CornerTopLeft, 0, "diagonal wipe from the top left", true},
    {34, F::DiagonalWipe, CornerTopRight, 0, "diagonal wipe from the top right", true},
    {35, F::DiagonalWipe, CornerBottomLeft, 0, "diagonal wipe from the bottom left", true},
    {36, F::DiagonalWipe, CornerBottomRight, 0, "diagonal wipe from the bottom right", true},
    {37, F::CornerBox, CornerTopLeft, 0, "box from the top left corner", true},
    {38, F::CornerBox, CornerTopRight, 0, "box from the top right corner", true},
    {39, F::CornerBox, CornerBottomLeft, 0, "box from the bottom left corner", true},
    {40, F::CornerBox, CornerBottomRight, 0, "box from the bottom right corner", true},
    {41, F::EdgeBox, EdgeLeft, 0, "box from the left edge", true},
    {42, F::EdgeBox, EdgeRight, 0, "box from the right edge", true},
    {43, F::EdgeBox, EdgeTop, 0, "box from the top edge", true},
    {44, F::EdgeBox, EdgeBottom, 0, "box from the bottom edge", true},
    {45, F::BarnDoor, 0, 0, "barn door open vertical", true},
    {46, F::BarnDoor, 1, 0, "barn door open horizontal", true},
    {47, F::BarnDoor, 2, 0, "barn door close vertical", true},
    {48, F::BarnDoor, 3, 0, "barn door close horizontal", true},
    {49, F::Shape, ShapeBox, 1, "box opening", true},
    {50, F::Shape, ShapeBox, 0, "box closing", true},
    {51, F::Shape, ShapeCross, 1, "cross opening", true},
    {52, F::Shape, ShapeCross, 0, "cross closing", true},
    {53, F::Shape, ShapeDiamond, 1, "diamond opening", true},
    {54, F::Shape, ShapeDiamond, 0, "diamond closing", true},
    {55, F::Shape, ShapeCircle, 1, "circle opening", true},
    {56, F::Shape, ShapeCircle, 0, "circle closing", true},
    {57, F::Shape, ShapeEllipse, 1, "ellipse opening", true},
    {58, F::Shape, ShapeEllipse, 0, "ellipse closing", true},
    {59, F::Shape, ShapeStar, 1, "star opening", true},
    {60, F::Shape, ShapeStar, 0, "star closing", true},
    {61, F::Shape, ShapeTriangle, 1, "triangle opening", true},
    {62, F::Shape, ShapeTriangle, 0, "triangle closing", true},
    {63, F::Shape, ShapeHexagon, 1, "hexagon opening", true},
    {64, F::Shape, ShapeHexagon, 0, "hexagon closing", true},
    {65, F::CornerCircle, CornerTopLeft, 0, "circle from the top left corner", true},
    {66, F::CornerCircle, CornerTopRight, 0, "circle from the top right corner", true},
    {67, F::CornerCircle, CornerBottomLeft, 0, "circle from the bottom left corner", true},
    {68, F::CornerCircle, CornerBottomRight, 0, "circle from the bottom right corner", true},
    {69, F::Clock, 0, 1, "clock from 12 o'clock clockwise", true},
    {70, F::Clock, 0, 0, "clock from 12 o'clock anticlockwise", true},
    {71, F::Clock, 1, 1, "clock from 3 o'clock clockwise", true},
    {72, F::Clock, 1, 0, "clock from 3 o'clock anticlockwise", true},
    {73, F::Clock, 2, 1, "clock from 6 o'clock clockwise", true},
    {74, F::Clock, 2, 0, "clock from 6 o'clock anticlockwise", true},
    {75, F::Clock, 3, 1, "clock from 9 o'clock clockwise", true},
    {76, F::Clock, 3, 0, "clock from 9 o'clock anticlockwise", true},
    {77, F::Fan, EdgeLeft, 0, "fan from the left", true},
    {78, F::Fan, EdgeRight, 0, "fan from the right", true},
    {79, F::Fan, EdgeTop, 0, "fan from the top", true},
    {80, F::Fan, EdgeBottom, 0, "fan from the bottom", true},
    {81, F::DoubleClock, 0, 1, "double clock clockwise", true},
    {82, F::DoubleClock, 0, 0, "double clock anticlockwise", true},
    {83, F::CornerSweep, CornerTopLeft, 1, "sweep around the top left corner clockwise", true},
    {84, F::CornerSweep, CornerTopLeft, 0, "sweep around the top left corner anticlockwise", true},
    {85, F::CornerSweep, CornerTopRight, 1, "sweep around the top right corner clockwise", true},
    {86, F::CornerSweep, CornerTopRight, 0, "sweep around the top right corner anticlockwise",
     true},
    {87, F::CornerSweep, CornerBottomLeft, 1, "sweep around the bottom left corner clockwise",
     true},
    {88, F::CornerSweep, CornerBottomLeft, 0, "sweep around the bottom left corner anticlockwise",
     true},
    {89, F::CornerSweep, CornerBottomRight, 1, "sweep around the bottom right corner clockwise",
     true},
    {90, F::CornerSweep, CornerBottomRight, 0, "sweep around the bottom right corner anticlockwise",
     true},
    {91, F::Blinds, 0, 4, "horizontal blinds, 4 slats", true},
    {92, F::Blinds, 0, 8, "horizontal blinds, 8 slats", true},
    {93, F::Blinds, 0, 16, "horizontal blinds, 16 slats", true},
    {94, F::Blinds, 1, 4, "vertical blinds, 4 slats", true},
    {95, F::Blinds, 1, 8, "vertical blinds, 8 slats", true},
    {96, F::Blinds, 1, 16, "vertical blinds, 16 slats", true},
    {97, F::CentreBlinds, 0, 10, "horizontal blinds opening from the middle", true},
    {98, F::CentreBlinds, 1, 10, "vertical blinds opening from the middle", true},
    {99, F::Comb, 0, 8, "horizontal comb, 8 teeth", true},
    {100, F::Comb, 0, 16, "horizontal comb, 16 teeth", true},
    {101, F::Comb, 1, 8, "vertical comb, 8 teeth", true},
    {102, F::Comb, 1, 16, "vertical comb, 16 teeth", true},
    {103, F::DiagonalBlinds, 0, 6, "falling diagonal stripes, 6", true},
    {104, F::DiagonalBlinds, 0, 12, "falling diagonal stripes, 12", true},
    {105, F::DiagonalBlinds, 1, 6, "rising diagonal stripes, 6", true},
    {106, F::DiagonalBlinds, 1, 12, "rising diagonal stripes, 12", true},
    {107, F::Checker, 0, 6, "checkerboard across, 6 cells", true},
    {108, F::Checker, 0, 12, "checkerboard across, 12 cells", true},
    {109, F::Checker, 1, 6, "checkerboard down, 6 cells", true},
    {110, F::Checker, 1, 12, "checkerboard down, 12 cells", true},
    {111, F::RandomCells, 2, 2, "dissolve", true},
    {112, F::RandomCells, 5, 5, "coarse dissolve", true},
    {113, F::RandomCells, -24, -24, "random small blocks", true},
    {114, F::RandomCells, -12, -12, "random medium blocks", true},
    {115, F::RandomCells, -6, -6, "random large blocks", true},
    {116, F::RandomCells, 0, 2, "random horizontal lines", true},
    {117, F::RandomCells, 2, 0, "random vertical lines", true},
    {118, F::CellOrder, OrderSpiralIn, 0, "spiral in", true},
    {119, F::CellOrder, OrderSpiralOut, 0, "spiral out", true},
    {120, F::CellOrder, OrderSnakeRows, 0, "snake by rows", true},
    {121, F::CellOrder, OrderSnakeColumns, 0, "snake by columns", true},
    {122, F::CellOrder, OrderDiagonal, 0, "blocks along the diagonal", true},
    {123, F::CellOrder, OrderRows, 0, "blocks row by row from the bottom", true},
    {124, F::ZoomIn, 0, 0, "zoom in from the centre", false},
    {125, F::ZoomIn, 1, 0, "zoom in from the top left", false},
    {126, F::ZoomIn, 2, 0, "zoom in from the top right", false},
    {127, F::ZoomIn, 3, 0, "zoom in from the bottom left", false},
    {128, F::ZoomIn, 4, 0, "zoom in from the bottom right", false},
    {129, F::ZoomOut, 0, 0, "zoom out to the centre", false},
    {130, F::ZoomOut, 1, 0, "zoom out to the top left", false},
    {131, F::ZoomOut, 4, 0, "zoom out to the bottom right", false},
    {132, F::Squeeze, EdgeLeft, 0, "stretch in from the left", false},
    {133, F::Squeeze, EdgeRight, 0, "stretch in from the right", false},
    {134, F::Squeeze, EdgeTop, 0, "stretch in from the top", false},
    {135, F::Squeeze, EdgeBottom, 0, "stretch in from the bottom", false},
    {136, F::StretchCentre, 0, 0, "unfold horizontally", false},
    {137, F::StretchCentre, 1, 0, "unfold vertically", false},
    {138, F::Fold, 0, 0, "fold away to the left", false},
    {139, F::Fold, 1, 0, "fold away upwards", false},
    {140, F::FadeThrough, 0, 0, "fade through black", false},
    {141, F::FadeThrough, 1, 0, "fade through white", false},
    {142, F::WavyWipe, EdgeLeft, 0, "wavy wipe from the left", true},
    {143, F::WavyWipe, EdgeRight, 0, "wavy wipe from the right", true},
    {144, F::WavyWipe, EdgeTop, 0, "wavy wipe from the top", true},
    {145, F::WavyWipe, EdgeBottom, 0, "wavy wipe from the bottom", true},
    {146, F::RaggedWipe, EdgeLeft, 0, "ragged wipe from the left", true},
    {147, F::RaggedWipe, EdgeRight, 0, "ragged wipe from the right", true},
    {148, F::RaggedWipe, EdgeTop, 0, "ragged wipe from the top", true},
    {149, F::RaggedWipe, EdgeBottom, 0, "ragged wipe from the bottom", true},
    {150, F::SoftWipe, EdgeLeft, 0, "soft wipe from the left", false},
    {151, F::SoftWipe, EdgeRight, 0, "soft wipe from the right", false},
    {152, F::SoftWipe, EdgeTop, 0, "soft wipe from the top", false},
    {153, F::SoftWipe, EdgeBottom, 0, "soft wipe from the bottom", false},
    {154, F::Pixelate, 0, 0, "pixelate", false},
    {155, F::SplitSlide, 0, 0, "split apart horizontally", false},
    {156, F::SplitSlide, 1, 0, "split apart vertically", false},
    {157, F::SplitSlide, 0, 1, "close in horizontally", false},
    {158, F::SplitSlide, 1, 1, "close in vertically", false},
    {159, F::QuarterSplit, 0, 0, "quarters apart", false},
    {160, F::QuarterSplit, 0, 1, "quarters close in", false},
    {161, F::GridShapes, ShapeBox, 6, "grid of boxes", true},
    {162, F::GridShapes, ShapeCircle, 6, "grid of circles", true},
    {163, F::GridShapes, ShapeDiamond, 6, "grid of diamonds", true},
};

// The five fixed codes plus the 151 codes 13 ... 163 make 156. Only the number of rows is checked
// at compile time: a duplicated code or a swapped pair would still build, so an edit to the table
// has to keep the order and the match with EffectCodeOfListNumber by hand.
static_assert(std::size(kEffects) == 156, "one entry per list number");

}  // namespace

// Turns the position in the show's list into the code that FindEffect searches for. The mapping is
// written out here rather than read from the table, so both must change together: each code
// returned for 1 ... 156 needs a row in kEffects, or the lookup fails and the renderer falls back
// to its cross-fade.
int EffectCodeOfListNumber(int n) {
  // 0 can stand for "no such number" because no table row has that code: FindEffect(0) gives
  // nullptr. The check also has to come before the switch, whose default would otherwise turn 0
  // into 7, the code of a real wipe, and 157 into 164, which has no row.
  if (n < 1 || n > 156) return 0;
  // The first five numbers need cases of their own because their codes are not consecutive. The
  // offset used for the rest would turn 2 into 9, a wipe from the wrong edge, and 5 into 12, a
  // code without a row.
  switch (n) {
    case 1:
      return 1;
    case 2:
      return 5;
    case 3:
      return 7;
    case 4:
      return 9;
    case 5:
      return 11;
    default:
      // Only 6 ... 156 get here, and from 13 on the codes have no gaps, so one offset serves them
      // all: 6 gives 13, the push from the left, and 156 gives 163, the grid of diamonds.
      return n + 7;
  }
}

// The duration grows linearly with the speed step from a base of 1500 ms. With step 10, list
// number 1 takes 10 * 500 + 1500 = 6500 ms and list number 2 takes 10 * 380 + 1500 = 5300 ms. n is
// the list number, not the view code, and it is not checked: anything other than 1 gets the 380 ms
// step.
int EffectDurationMs(int n, int transitionalTime) {
  // A damaged settings record can hold any speed step: compute wide and clamp, so a
  // huge step gives the longest duration instead of an overflowed negative one.
  const int64_t perStep = n == 1 ? 500 : 380;
  // The cast has to be on an operand, before the multiplication, so that the product is formed in
  // 64 bits. Even the largest 32-bit step times 500 is only about 1.07e12, far inside that range,
  // so neither the product nor the sum can overflow.
  const int64_t ms = int64_t(transitionalTime) * perStep + 1500;
  // For list number 1, step 4294964 still fits, giving 2147483500, while 4294965 would give
  // 2147484000 and is cut to INT_MAX, 2147483647. The template argument is spelled out because the
  // bounds are int and the value is int64_t, so deduction would find two different types. After
  // the clamp the narrowing to int cannot change the value.
  return int(std::clamp<int64_t>(ms, INT_MIN, INT_MAX));
}

// Binary search over kEffects. The pointer refers to the constant table itself, so it stays valid
// for the whole run and the caller must not free it. Nothing is written, so calls from several
// threads do not disturb each other.
const TEffectInfo* FindEffect(int code) {
  // Finds the first row whose code is not less than the one wanted. The comparison takes the row
  // first and the plain code second, the argument order lower_bound uses, so no dummy TEffectInfo
  // has to be built for the search.
  const auto* it = std::lower_bound(std::begin(kEffects), std::end(kEffects), code,
                                    [](const TEffectInfo& e, int c) { return e.Code < c; });
  // The search stops at the nearest row at or above the code, which need not be a match: 12 lands
  // on the row for 13 and must be refused. A code above 163 ends past the last row, so the end
  // test has to come first, before the row is read.
  return it != std::end(kEffects) && it->Code == code ? it : nullptr;
}

// Takes a view code, not a list number; a list number has to go through EffectCodeOfListNumber
// first. Passing 6 directly finds nothing, while its code 13 gives "push from the left".
std::string EffectName(int code) {
  const TEffectInfo* e = FindEffect(code);
  // The null test covers codes without a row, since reading Name through a null entry is
  // undefined. Either way the text is copied into the returned string, so the caller owns its
  // result and does not depend on the table.
  return e ? e->Name : "";
}

}  // namespace qv
