// Opening the browser on a show of 1000 images: the time from the Browse click to the
// first image shown and to every thumbnail decoded (on the worker threads, once the
// first image is on screen), against the same thumbnails read and decoded one after the
// other on one thread; the ratio compares the decoding phase with that serial run. Also
// the memory the decoded thumbnails hold. Runs offscreen. Targets: first image within 150 ms, all
// thumbnails at least 1.8 times faster than serial on two cores, thumbnails within 80 MB.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/catalogue.h"
#include "browser/strip_rules.h"
#include "browser/window/full_screen.h"
#include "browser/window/thumb_strip.h"
#include "picture/picture_reader.h"
#include "picture/picture_source.h"
#include "support/show_fixture.h"

namespace {

using qv::TBytes;

TBytes Jpeg(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor::fromHsv(seed % 360, 160, 200));
  for (int i = 0; i < 12; ++i)
    p.fillRect((i * 37 + seed) % w, (i * 53 + seed) % h, w / 5, h / 6,
               QColor::fromHsv((seed + i * 29) % 360, 220, 150));
  p.end();
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPEG", 85);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  constexpr int kImages = 1000;

  // The show: 1000 camera-sized pictures (a few distinct ones) with 160 x 120 thumbnails,
  // as a builder stores them.
  qv::test::TTempDir dir;
  qv::test::TShowSpec showSpec;
  std::vector<TBytes> pictures, thumbs;
  for (int k = 0; k < 8; ++k) {
    pictures.push_back(Jpeg(1600, 1200, k * 41));
    thumbs.push_back(Jpeg(160, 120, k * 41));
  }
  for (int i = 0; i < kImages; ++i)
    showSpec.Images.push_back({"D:\\Fotos\\IMG_" + std::to_string(i) + ".JPG", 38851.5,
                               pictures[size_t(i % 8)], 0, 1600, 1200, 3, thumbs[size_t(i % 8)]});
  const std::string show = dir.File("show.exe");
  qv::TSSExeSettings settings;
  settings.BestFitWhenOpen = 1;
  qv::TMediaCatalogue cat;
  cat.UsePackage({show, qv::test::WriteShow(show, showSpec)});
  cat.UseSettings(&settings);
  qv::ReadPicture(thumbs[0]);  // codecs loaded before timing
  {
    // The program is running when Browse is clicked: styles and fonts are loaded.
    qv::TMediaCatalogue none;
    qv::TFullScreen warm(none, settings, nullptr);
    warm.show();
    QApplication::processEvents();
  }

  // The Browse click: open the tables, make the window, load the strip, show it.
  QElapsedTimer clock;
  clock.start();
  cat.OpenImages(false);
  cat.OpenThumbs();
  cat.OpenMusic();
  auto window = std::make_unique<qv::TFullScreen>(cat, settings, nullptr);
  window->LoadThumbnails();
  window->show();
  // The first image is shown when the view has painted it: the strip starts decoding then.
  while (!window->ListView->DecodingStarted())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double firstImageMs = clock.nsecsElapsed() / 1e6;
  window->ListView->WaitForDecoding();
  const double allThumbsMs = clock.nsecsElapsed() / 1e6;
  const double decodeMs = allThumbsMs - firstImageMs;
  size_t bytes = 0;
  for (int i = 0; i < window->ListView->Count(); ++i)
    bytes += size_t(window->ListView->Item(i).Bitmap.sizeInBytes());
  const bool shown = window->Shown() && window->Shown()->Stored.FileName == "D:\\Fotos\\IMG_0.JPG";
  window.reset();

  // The same thumbnails decoded serially on one thread, records read the same way.
  clock.restart();
  std::vector<QImage> serial;
  for (int n = 0; n < cat.ImageCount(); ++n) {
    qv::TStoredThumbnail stored;
    cat.ReadThumbnail(n, stored);
    qv::TPicture pic = qv::ReadPicture(stored.Data);
    const qv::TIntRect r = qv::ThumbPictureRect(pic.Image.width(), pic.Image.height(), 0, 0);
    serial.push_back(
        pic.Image.scaled(r.Width, r.Height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
  const double serialMs = clock.nsecsElapsed() / 1e6;
  cat.Close();

  std::printf("images                         %d\n", kImages);
  std::printf("first image shown              %.1f ms%s (target <= 150 ms)\n", firstImageMs,
              shown ? "" : " [NOT SHOWN]");
  std::printf("all thumbnails decoded         %.1f ms\n", allThumbsMs);
  std::printf("serial decode on one thread    %.1f ms\n", serialMs);
  std::printf("thumbnail decoding (ours)      %.1f ms\n", decodeMs);
  std::printf("serial / ours                  %.2fx (target >= 1.8x on two cores; %d threads)\n",
              serialMs / decodeMs, QThread::idealThreadCount());
  std::printf("thumbnails held                %.1f MB (target <= 80 MB)\n", bytes / 1048576.0);
  return 0;
}
