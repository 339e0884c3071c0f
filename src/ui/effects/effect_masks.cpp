// The effects whose every pixel is taken unchanged from one of the two pictures, with
// masks that have a simple form per row: rectangles, diamonds, circles and ellipses,
// slats, stripes, cells and wavy or ragged fronts. Each row is a few runs copied with
// memcpy, so a frame costs little more than one copy of the picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"

namespace qv::fx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Rows inside r get the run r spans; the run comes from the new picture.
void MaskRect(const TFrame& f, QRect r) {
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    if (y >= r.top() && y < r.top() + r.height()) s.push_back({r.left(), r.left() + r.width()});
  });
}

// The mask of a shape centred in the picture, scaled by 'scale' (0 nothing, 1 the whole
// picture covered): the half width of the shape on the row whose centre is dy below
// the middle, negative when the row misses it.
double ShapeHalfWidth(int shape, double scale, double dy, double w, double h) {
  const double hw = w / 2, hh = h / 2;
  switch (shape) {
    case ShapeBox:
      return std::abs(dy) < scale * hh ? scale * hw : -1;
    case ShapeCross:
      return std::abs(dy) < scale * hh ? hw + 1 : scale * hw;
    case ShapeDiamond:
      return (2 * scale - std::abs(dy) / hh) * hw;
    case ShapeCircle: {
      const double r = scale * std::hypot(hw, hh);
      return r * r > dy * dy ? std::sqrt(r * r - dy * dy) : -1;
    }
    default: {  // ellipse of the picture's proportions, through the corners at scale 1
      const double a = scale * hw * std::sqrt(2.0), b = scale * hh * std::sqrt(2.0);
      const double t = 1 - (dy * dy) / (b * b);
      return t > 0 ? a * std::sqrt(t) : -1;
    }
  }
}

// Per cross line c (row for the left and right edges, column for top and bottom) the
// depth the new picture has reached from 'edge'; draws the frame from those depths.
void DrawFront(const TFrame& f, int edge, const std::vector<int>& depth) {
  if (edge == EdgeLeft || edge == EdgeRight) {
    MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
      const int d = depth[size_t(y)];
      if (edge == EdgeLeft)
        s.push_back({0, d});
      else
        s.push_back({f.W - d, f.W});
    });
    return;
  }
  uint8_t* bits = f.Out.bits();
  const qsizetype bpl = f.Out.bytesPerLine();
  for (int y = 0; y < f.H; ++y) {
    uint32_t* o = Row(bits, bpl, y);
    const uint32_t *a = Row(f.From, y), *b = Row(f.To, y);
    const int reach = edge == EdgeTop ? y : f.H - 1 - y;  // depth of this row from the edge
    for (int x = 0; x < f.W; ++x) o[x] = reach < depth[size_t(x)] ? b[x] : a[x];
  }
}

// The run of a row inside cell i of a grid of n cells over 'length' pixels.
int CellEdge(int i, int n, int length) {
  return int(int64_t(i) * length / n);
}

}  // namespace

void RenderDiagonalWipe(const TFrame& f, int corner) {
  // The front is the line u + v = 2p in picture units measured from the corner.
  const bool right = corner == CornerTopRight || corner == CornerBottomRight;
  const bool bottom = corner == CornerBottomLeft || corner == CornerBottomRight;
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    const double v = ((bottom ? f.H - 1 - y : y) + 0.5) / f.H;
    const int n = Round((2 * f.P - v) * f.W);
    if (right)
      s.push_back({f.W - n, f.W});
    else
      s.push_back({0, n});
  });
}

void RenderCornerBox(const TFrame& f, int corner) {
  const int w = Round(f.P * f.W), h = Round(f.P * f.H);
  const bool right = corner == CornerTopRight || corner == CornerBottomRight;
  const bool bottom = corner == CornerBottomLeft || corner == CornerBottomRight;
  MaskRect(f, QRect(right ? f.W - w : 0, bottom ? f.H - h : 0, w, h));
}

void RenderEdgeBox(const TFrame& f, int edge) {
  const int w = Round(f.P * f.W), h = Round(f.P * f.H);
  switch (edge) {
    case EdgeLeft:
      return MaskRect(f, QRect(0, (f.H - h) / 2, w, h));
    case EdgeRight:
      return MaskRect(f, QRect(f.W - w, (f.H - h) / 2, w, h));
    case EdgeTop:
      return MaskRect(f, QRect((f.W - w) / 2, 0, w, h));
    default:
      return MaskRect(f, QRect((f.W - w) / 2, f.H - h, w, h));
  }
}

void RenderBarnDoor(const TFrame& f, int kind) {
  const int w = Round(f.P * f.W), h = Round(f.P * f.H);
  switch (kind) {
    case 0:
      return MaskRect(f, QRect((f.W - w) / 2, 0, w, f.H));
    case 1:
      return MaskRect(f, QRect(0, (f.H - h) / 2, f.W, h));
    case 2:
      return MaskRows(f.Out, f.To, f.From, [&](int, TSpans& s) {
        s.push_back({0, w / 2});
        s.push_back({f.W - (w - w / 2), f.W});
      });
    default:
      return MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
        if (y < h / 2 || y >= f.H - (h - h / 2)) s.push_back({0, f.W});
      });
  }
}

void RenderShape(const TFrame& f, int shape, bool opening) {
  // Opening: the new picture inside a growing shape; closing: the old one inside a
  // shrinking shape.
  const double scale = opening ? f.P : 1 - f.P;
  const double cx = f.W / 2.0, cy = f.H / 2.0;
  MaskRows(f.Out, opening ? f.To : f.From, opening ? f.From : f.To, [&](int y, TSpans& s) {
    const double hw = ShapeHalfWidth(shape, scale, y + 0.5 - cy, f.W, f.H);
    if (hw > 0) s.push_back({Round(cx - hw), Round(cx + hw)});
  });
}

void RenderCornerCircle(const TFrame& f, int corner) {
  const bool right = corner == CornerTopRight || corner == CornerBottomRight;
  const bool bottom = corner == CornerBottomLeft || corner == CornerBottomRight;
  const double r = f.P * std::hypot(double(f.W), double(f.H));
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    const double dy = (bottom ? f.H - y - 0.5 : y + 0.5);
    if (dy >= r) return;
    const int n = Round(std::sqrt(r * r - dy * dy));
    if (right)
      s.push_back({f.W - n, f.W});
    else
      s.push_back({0, n});
  });
}

void RenderBlinds(const TFrame& f, int orientation, int count) {
  // Each slat is wiped from its top (or left) edge.
  if (orientation == 0) {
    MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
      const int k = int(int64_t(y) * count / f.H);
      const int top = CellEdge(k, count, f.H), size = CellEdge(k + 1, count, f.H) - top;
      if (y - top < Round(f.P * size)) s.push_back({0, f.W});
    });
    return;
  }
  MaskRows(f.Out, f.To, f.From, [&](int, TSpans& s) {
    for (int k = 0; k < count; ++k) {
      const int left = CellEdge(k, count, f.W), size = CellEdge(k + 1, count, f.W) - left;
      s.push_back({left, left + Round(f.P * size)});
    }
  });
}

void RenderCentreBlinds(const TFrame& f, int orientation, int count) {
  // Each slat opens from its middle line towards both of its edges.
  auto run = [&](int k, int length, int& a, int& b) {
    const int lo = CellEdge(k, count, length), hi = CellEdge(k + 1, count, length);
    const double mid = (lo + hi) / 2.0, half = f.P * (hi - lo) / 2;
    a = Round(mid - half);
    b = Round(mid + half);
  };
  if (orientation == 0) {
    MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
      int a, b;
      run(int(int64_t(y) * count / f.H), f.H, a, b);
      if (y >= a && y < b) s.push_back({0, f.W});
    });
    return;
  }
  MaskRows(f.Out, f.To, f.From, [&](int, TSpans& s) {
    for (int k = 0; k < count; ++k) {
      int a, b;
      run(k, f.W, a, b);
      s.push_back({a, b});
    }
  });
}

void RenderComb(const TFrame& f, int orientation, int count) {
  // Neighbouring teeth come in from opposite sides.
  if (orientation == 0) {
    const int n = Round(f.P * f.W);
    MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
      const int k = int(int64_t(y) * count / f.H);
      if (k % 2 == 0)
        s.push_back({0, n});
      else
        s.push_back({f.W - n, f.W});
    });
    return;
  }
  const int n = Round(f.P * f.H);
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    for (int k = 0; k < count; ++k)
      if ((k % 2 == 0) ? y < n : y >= f.H - n)
        s.push_back({CellEdge(k, count, f.W), CellEdge(k + 1, count, f.W)});
  });
}

void RenderDiagonalBlinds(const TFrame& f, int rising, int count) {
  // Stripes along the diagonal; each is wiped across its width.
  const double period = double(f.W + f.H) / count;
  const double width = f.P * period;
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    const int offset = rising ? f.H - 1 - y : y;  // x + offset runs along the diagonal
    const int first = int(std::floor(offset / period)) - 1;
    for (int k = first; (k * period) - offset < f.W; ++k) {
      const double x0 = k * period - offset;
      s.push_back({Round(x0), Round(x0 + width)});
    }
  });
}

void RenderChecker(const TFrame& f, int down, int cells) {
  // Cells of one colour run ahead of the others; the two groups overlap in time so
  // that the board is never a plain copy of either picture.
  const int side = std::max(1, std::min(f.W, f.H) / std::max(1, cells));
  const double q[2] = {std::clamp(f.P / 0.6, 0.0, 1.0), std::clamp((f.P - 0.4) / 0.6, 0.0, 1.0)};
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    const int j = y / side, inRow = y - j * side;
    for (int i = 0, x = 0; x < f.W; ++i, x += side) {
      const double share = q[(i + j) & 1];
      if (down) {
        if (inRow < Round(share * side)) s.push_back({x, x + side});
      } else {
        s.push_back({x, x + Round(share * side)});
      }
    }
  });
}

void RenderRandomCells(const TFrame& f, int cellW, int cellH) {
  // Each cell turns at its own seeded moment. The cells of a row of cells become a
  // per-pixel mask once; each line of pixels is then a masked select.
  const int shortSide = std::min(f.W, f.H);
  auto size = [&](int v, int full) {
    if (v == 0) return full;
    if (v < 0) return std::max(2, shortSide / -v);
    return v;
  };
  const int cw = size(cellW, f.W), ch = size(cellH, f.H);
  const int cols = (f.W + cw - 1) / cw;
  const uint32_t threshold = uint32_t(f.P * 4294967295.0);
  const uint32_t salt = Hash(f.Seed, f.Code);
  std::vector<uint32_t> mask(static_cast<size_t>(f.W));
  uint8_t* bits = f.Out.bits();
  const qsizetype bpl = f.Out.bytesPerLine();
  for (int y = 0; y < f.H; ++y) {
    if (y % ch == 0) {
      const uint32_t j = uint32_t(y / ch);
      for (int i = 0; i < cols; ++i) {
        const uint32_t m = CellHash(salt, uint32_t(i), j) < threshold ? ~0u : 0u;
        std::fill(mask.begin() + i * cw, mask.begin() + std::min(f.W, (i + 1) * cw), m);
      }
    }
    uint32_t* o = Row(bits, bpl, y);
    const uint32_t *a = Row(f.From, y), *b = Row(f.To, y);
    if (cw < 16) {
      SelectRow(o, a, b, mask.data(), f.W);
      continue;
    }
    for (int x = 0; x < f.W; x += cw) {  // wide cells: whole runs
      const int n = std::min(cw, f.W - x);
      std::memcpy(o + x, (mask[size_t(x)] ? b : a) + x, size_t(n) * 4);
    }
  }
}

void RenderCellOrder(const TFrame& f, int order) {
  // A grid of five rows of square-ish cells, filled in the chosen order; each cell is
  // wiped from its left edge over two cells' time, so two cells are always on the way.
  const int rows = 5;
  const int cols = std::max(1, Round(rows * double(f.W) / f.H));
  const int n = rows * cols;
  std::vector<int> rank(static_cast<size_t>(n));
  auto at = [&](int i, int j) -> int& { return rank[size_t(j * cols + i)]; };
  int r = 0;
  switch (order) {
    case OrderSpiralIn:
    case OrderSpiralOut: {
      int left = 0, right = cols - 1, top = 0, bottom = rows - 1;
      while (left <= right && top <= bottom) {
        for (int i = left; i <= right; ++i) at(i, top) = r++;
        for (int j = top + 1; j <= bottom; ++j) at(right, j) = r++;
        if (top < bottom)
          for (int i = right - 1; i >= left; --i) at(i, bottom) = r++;
        if (left < right)
          for (int j = bottom - 1; j > top; --j) at(left, j) = r++;
        ++left, --right, ++top, --bottom;
      }
      if (order == OrderSpiralOut)
        for (int& v : rank) v = n - 1 - v;
      break;
    }
    case OrderSnakeRows:
      for (int j = 0; j < rows; ++j)
        for (int k = 0; k < cols; ++k) at(j % 2 ? cols - 1 - k : k, j) = r++;
      break;
    case OrderSnakeColumns:
      for (int i = 0; i < cols; ++i)
        for (int k = 0; k < rows; ++k) at(i, i % 2 ? rows - 1 - k : k) = r++;
      break;
    case OrderDiagonal:
      for (int d = 0; d < rows + cols - 1; ++d)
        for (int j = 0; j < rows; ++j)
          if (d - j >= 0 && d - j < cols) at(d - j, j) = r++;
      break;
    default:  // row by row, from the bottom up
      for (int j = rows - 1; j >= 0; --j)
        for (int i = 0; i < cols; ++i) at(i, j) = r++;
      break;
  }
  const double t = f.P * (n + 1);  // cell k runs from t = k to t = k + 2
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    const int j = int(int64_t(y) * rows / f.H);
    for (int i = 0; i < cols; ++i) {
      const int x0 = CellEdge(i, cols, f.W), x1 = CellEdge(i + 1, cols, f.W);
      const double share = std::clamp((t - at(i, j)) / 2, 0.0, 1.0);
      s.push_back({x0, x0 + Round(share * (x1 - x0))});
    }
  });
}

void RenderWavyWipe(const TFrame& f, int edge) {
  // The front is a sine wave; it starts wholly outside the picture and ends beyond it.
  const bool across = edge == EdgeLeft || edge == EdgeRight;
  const int length = across ? f.W : f.H, cross = across ? f.H : f.W;
  const double amp = length / 24.0, wave = cross / 2.5;
  std::vector<int> depth(static_cast<size_t>(cross));
  for (int c = 0; c < cross; ++c)
    depth[size_t(c)] =
        Round(f.P * (length + 2 * amp) - amp + amp * std::sin(2 * kPi * (c + 0.5) / wave));
  DrawFront(f, edge, depth);
}

void RenderRaggedWipe(const TFrame& f, int edge) {
  // Bands of four lines, each band's front held back by its own seeded amount.
  const bool across = edge == EdgeLeft || edge == EdgeRight;
  const int length = across ? f.W : f.H, cross = across ? f.H : f.W;
  const double jag = length / 6.0;
  std::vector<int> depth(static_cast<size_t>(cross));
  for (int c = 0; c < cross; ++c) {
    const double lag = (Hash(f.Seed, f.Code, c / 4) >> 8) / double(1 << 24);
    depth[size_t(c)] = Round(f.P * (length + jag) - jag * lag);
  }
  DrawFront(f, edge, depth);
}

void RenderGridShapes(const TFrame& f, int shape, int cells) {
  // A grid of square cells, each with the shape growing from its centre until the
  // cell is covered.
  const double side = std::max(2.0, double(std::min(f.W, f.H)) / std::max(1, cells));
  const int cols = int(std::ceil(f.W / side)), rows = int(std::ceil(f.H / side));
  const double half = side / 2;
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    const int j = std::min(rows - 1, int((y + 0.5) / side));
    const double dy = std::abs(y + 0.5 - (j + 0.5) * side);
    double hw = -1;
    switch (shape) {
      case ShapeBox:
        hw = dy < f.P * half ? f.P * half : -1;
        break;
      case ShapeDiamond:
        hw = 2 * f.P * half - dy;
        break;
      default: {
        const double r = f.P * half * std::sqrt(2.0);
        hw = r > dy ? std::sqrt(r * r - dy * dy) : -1;
      }
    }
    if (hw <= 0) return;
    for (int i = 0; i < cols; ++i) {
      const double cx = (i + 0.5) * side;
      s.push_back({Round(cx - hw), Round(cx + hw)});
    }
  });
}

}  // namespace qv::fx
