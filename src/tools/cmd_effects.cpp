// quorvex-pack effects --out DIR [--size WxH] [--from FILE --to FILE]: renders every
// transition effect as a small contact sheet (the frames at a few instants) and one
// overview of all effects at half time, so that a developer or a show author can see
// what each list number does.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/pack_commands.h"
#ifdef QV_HAVE_UI
#include "base/file_util.h"
#include "picture/picture_reader.h"
#include "ui/effects/effect_table.h"
#endif

namespace qv::pack {

#ifdef QV_HAVE_UI
namespace {

// Fractions of the transition, both ends included; Sheet draws one frame for each, from left to
// right.
const double kInstants[] = {0, 0.25, 0.5, 0.75, 1};
constexpr int kGap = 4;  // between frames and tiles, in pixels
constexpr int kOverviewColumns = 12;
constexpr int kTileWidth = 160;  // width of one overview tile
constexpr uint32_t kSeed = 1;    // the sheets are the same on every run

// A 3 x 5 pixel font for the list numbers on the overview: it needs no font system,
// so the command runs without a display.
const char* const kDigits[10] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};

// Draws the number in white on a black box. Each digit takes 4 dots, its gap included, plus one
// dot of margin on the left: 156 at dot 2 gives a box 3 * 4 * 2 + 2 = 26 pixels wide and 14 high.
// The number must not be negative, as each character is used as an index into kDigits.
void DrawNumber(QImage& img, QPoint at, int number, int dot) {
  const std::string text = std::to_string(number);
  QPainter painter(&img);
  painter.fillRect(QRect(at, QSize(int(text.size()) * 4 * dot + dot, 7 * dot)), Qt::black);
  for (size_t i = 0; i < text.size(); ++i) {
    const char* glyph = kDigits[text[i] - '0'];
    // A glyph is read row by row, three cells to a row: k = 7 is column 1 of row 2.
    for (int k = 0; k < 15; ++k)
      if (glyph[k] == '1')
        painter.fillRect(at.x() + dot + (int(i) * 4 + k % 3) * dot, at.y() + dot + (k / 3) * dot,
                         dot, dot, Qt::white);
  }
}

bool ParseSize(const std::string& text, QSize& size) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The fourth conversion is there to catch trailing text: "320x180" converts three items and
  // passes, "320x180a" converts four and is refused. On failure size keeps its old value.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X'))
    return false;
  if (w < 16 || h < 16 || w > 4096 || h > 4096) return false;
  size = QSize(w, h);
  return true;
}

// What the view would show: the picture fitted into the frame, centred on black.
QImage Compose(const QImage& picture, QSize size) {
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::black);
  // Small pictures are enlarged too. A 400 x 300 picture in a 320 x 180 frame becomes 240 x 180
  // and is drawn 40 pixels from the left.
  const QImage fitted = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&frame);
  painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                    fitted);
  return frame;
}

// Returns false for a file that cannot be read as well as for one that cannot be decoded, and then
// leaves frame untouched.
bool LoadPicture(const std::string& path, QSize size, QImage& frame) {
  TBytes bytes;
  try {
    bytes = ReadWholeFile(path);  // a regular file, of a size a show can hold
  } catch (const std::exception&) {
    return false;
  }
  TPicture picture = ReadPicture(bytes, size);
  if (!picture.Facts.Decoded) return false;
  frame = Compose(picture.Image, size);
  return true;
}

// Made-up pictures when no photos are at hand: two gradients with a few shapes, so
// that moving and scaled parts show.
QImage Gradient(QSize size, bool second) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&img);
  QLinearGradient g(0, 0, size.width(), size.height());
  g.setColorAt(0, second ? QColor(250, 200, 40) : QColor(20, 60, 160));
  g.setColorAt(1, second ? QColor(200, 40, 60) : QColor(40, 180, 170));
  painter.fillRect(img.rect(), g);
  painter.setPen(Qt::NoPen);
  painter.setBrush(second ? QColor(255, 255, 255, 200) : QColor(10, 10, 30, 200));
  const int s = std::min(size.width(), size.height());
  for (int i = 0; i < 3; ++i) {
    // The shapes are centred at a quarter, half and three quarters of the width. At 320 x 180, s
    // is 180, so the first is a 45 pixel square with its corner at (58, 68).
    const QRect r(size.width() * (i + 1) / 4 - s / 8, size.height() / 2 - s / 8, s / 4, s / 4);
    second ? painter.drawEllipse(r) : painter.drawRect(r);
  }
  return img;
}

// Makes a name fit for a file: letters and digits in lower case, each run of other characters as
// one dash, none at either end. "Box In (2)" becomes "box-in-2".
std::string Slug(const std::string& name) {
  std::string s;
  for (char c : name) {
    // The cast matters: isalnum and tolower are undefined for negative values, which a plain char
    // can hold.
    if (std::isalnum(static_cast<unsigned char>(c)))
      s += char(std::tolower(static_cast<unsigned char>(c)));
    else if (!s.empty() && s.back() != '-')
      s += '-';
  }
  while (!s.empty() && s.back() == '-') s.pop_back();
  return s;
}

// Both pictures are expected at the same size, because the layout is taken from the first alone.
// Five frames of 320 pixels with four gaps of 4 make a sheet 1616 pixels wide.
QImage Sheet(int code, const QImage& from, const QImage& to) {
  const int n = int(std::size(kInstants));
  const int w = from.width(), h = from.height();
  QImage sheet(n * w + (n - 1) * kGap, h, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::black);
  QPainter painter(&sheet);
  QImage frame;
  for (int i = 0; i < n; ++i) {
    RenderEffectFrame(code, from, to, kInstants[i], kSeed, frame);
    painter.drawImage(i * (w + kGap), 0, frame);
  }
  return sheet;
}

}  // namespace

int CmdEffects(const TArgs& args) {
  std::string outDir, fromPath, toPath;
  QSize size(320, 180);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last, without its value, fails every test below and ends in the usage error.
    const bool hasValue = i + 1 < args.size();
    if (a == "--out" && hasValue) {
      outDir = args[++i];
    } else if (a == "--from" && hasValue) {
      fromPath = args[++i];
    } else if (a == "--to" && hasValue) {
      toPath = args[++i];
    } else if (a == "--size" && hasValue) {
      if (!ParseSize(args[++i], size)) {
        std::fprintf(stderr, "quorvex-pack effects: --size wants WxH, each 16 to 4096\n");
        return 2;
      }
    } else {
      return UsageError("effects");
    }
  }
  // --from and --to go together: one without the other is a usage error.
  if (outDir.empty() || fromPath.empty() != toPath.empty()) {
    return UsageError("effects");
  }
  QImage from, to;
  if (!fromPath.empty()) {
    for (const auto& [path, frame] : {std::pair{&fromPath, &from}, std::pair{&toPath, &to}})
      if (!LoadPicture(*path, size, *frame)) {
        std::fprintf(stderr, "quorvex-pack effects: %s: not a picture the player can show\n",
                     path->c_str());
        return 1;
      }
  } else {
#ifdef QV_PACK_PICTURES_DIR
    const std::string dir = QV_PACK_PICTURES_DIR;
    // If either sample picture fails to load, both are replaced by gradients. Without the macro
    // there is no condition, and the block below always runs.
    if (!LoadPicture(dir + "/fujifilm_finepix_s2pro_iso0.jpg", size, from) ||
        !LoadPicture(dir + "/canon_digital_ixus_19values.jpg", size, to))
#endif
    {
      from = Gradient(size, false);
      to = Gradient(size, true);
    }
  }
  const QString out = QString::fromStdString(outDir);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "quorvex-pack effects: %s: cannot make the folder\n", outDir.c_str());
    return 1;
  }

  // Tiles keep the frame's shape: 320 x 180 gives a height of 90. The lower bound matters for very
  // wide frames, where 160 * 16 / 4096 would round down to 0.
  const int tileH = std::max(1, kTileWidth * size.height() / size.width());
  // Division rounded up, so that a partly filled last row would still get its space; 156 tiles in
  // 12 columns fill exactly 13 rows.
  const int rows = (156 + kOverviewColumns - 1) / kOverviewColumns;
  QImage overview(kOverviewColumns * (kTileWidth + kGap) + kGap, rows * (tileH + kGap) + kGap,
                  QImage::Format_ARGB32_Premultiplied);
  overview.fill(QColor(40, 40, 40));
  std::string index;
  QImage half;
  for (int n = 1; n <= 156; ++n) {
    const int code = EffectCodeOfListNumber(n);
    char file[160];
    // The padded list number comes first, so the files sort in list order and effects with equal
    // names do not overwrite each other.
    std::snprintf(file, sizeof file, "%03d-%s.png", n, Slug(EffectName(code)).c_str());
    if (!Sheet(code, from, to).save(out + "/" + file)) {
      std::fprintf(stderr, "quorvex-pack effects: %s/%s: cannot write\n", outDir.c_str(), file);
      return 1;
    }
    char line[200];
    std::snprintf(line, sizeof line, "%d\t%d\t%s\t%s\n", n, code, EffectName(code).c_str(), file);
    index += line;

    RenderEffectFrame(code, from, to, 0.5, kSeed, half);
    QImage tile = half.scaled(kTileWidth, tileH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The number goes on after scaling, so its digits have the same size whatever --size was
    // given.
    DrawNumber(tile, QPoint(0, 0), n, 2);
    // Counting from 0 gives the place by remainder and quotient: number 14 has i = 13, so column 1
    // of row 1, which for tiles 90 high is drawn at (168, 98).
    const int i = n - 1;
    QPainter(&overview).drawImage(kGap + (i % kOverviewColumns) * (kTileWidth + kGap),
                                  kGap + (i / kOverviewColumns) * (tileH + kGap), tile);
  }
  // Saved only after the loop, so a sheet that fails to save ends the command with no new overview
  // written.
  if (!overview.save(out + "/overview.png")) {
    std::fprintf(stderr, "quorvex-pack effects: %s/overview.png: cannot write\n", outDir.c_str());
    return 1;
  }
  std::ofstream list((outDir + "/effects.txt").c_str());
  list << "list number\tview code\tname\tsheet\n" << index;
  if (!list) {
    std::fprintf(stderr, "quorvex-pack effects: %s/effects.txt: cannot write\n", outDir.c_str());
    return 1;
  }
  std::printf("%s: 156 contact sheets, overview.png, effects.txt\n", outDir.c_str());
  return 0;
}

#else

// Keeps the command present in a build without QV_HAVE_UI, where it fails with a message whatever
// its arguments are.
int CmdEffects(const TArgs&) {
  std::fprintf(stderr, "quorvex-pack effects: built without the picture support\n");
  return 1;
}

#endif

}  // namespace qv::pack
