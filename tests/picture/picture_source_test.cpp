// The picture source over a built show: documents fitted and whole, the cache and its
// budget, preloading and dropping what is no longer wanted, callbacks on the owner's
// thread, and a stress run (also built under ThreadSanitizer).
#include "picture/picture_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <map>
#include <random>
#include <set>

#include "app/stored_image.h"
#include "picture/picture_reader.h"
#include "picture_fixtures.h"
#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"
#include "view/viewport.h"

namespace qv::test {
namespace {

TBytes DataFile(const std::string& name) {
  return ReadFileBytes(std::string(QV_TEST_DATA) + "/pictures/" + name);
}

// Callbacks arrive through the event loop of the thread that made the source.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "qv_picture_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  return *app;
}

void PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class PictureSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    TShowSpec showSpec;
    showSpec.Images = {{"a.jpg", 40000.5, DataFile("canon_eos_5d_mark_iii_22mp.jpg"), 39000.25},
                       {"b.jpg", 0, DataFile("canon_ixus_v3.jpg")},
                       {"c.bin", 0, Bytes("not a picture")},
                       {"d.jpg", 0, DataFile("samsung_gt-i9000_orient6.jpg")},
                       {"e.gif", 0, DataFile("gif_still_hopper.gif")}};
    Path = Dir.File("show.exe");
    Offset = WriteShow(Path, showSpec);
  }
  TPictureSource::TOptions Options(QSize fit = QSize(640, 360), int workers = 1) {
    TPictureSource::TOptions o;
    o.Package = {Path, Offset};
    o.FitWithin = fit;
    o.Workers = workers;
    return o;
  }
  TTempDir Dir;
  std::string Path;
  int32_t Offset = 0;
};

TEST_F(PictureSourceTest, DocumentsAreFittedOrWholeAndCarryTheRecordsFacts) {
  TPictureSource source(Options());
  TDocumentPtr a = source.Get(0, TPictureLevel::Fitted);
  ASSERT_TRUE(a->Read);
  EXPECT_TRUE(a->Facts.Decoded);
  EXPECT_EQ(a->Level, TPictureLevel::Fitted);
  EXPECT_LE(a->Image.width(), 640);
  EXPECT_LE(a->Image.height(), 360);
  EXPECT_EQ(a->Facts.Width, 5760);  // the facts keep the whole picture's size
  EXPECT_EQ(a->Stored.FileName, "a.jpg");
  EXPECT_EQ(a->Stored.FileDateTime, 40000.5);
  EXPECT_EQ(a->Stored.ExifDateTime, 39000.25);
  EXPECT_EQ(a->Stored.FileSize, int64_t(DataFile("canon_eos_5d_mark_iii_22mp.jpg").size()));

  TDocumentPtr whole = source.Get(0, TPictureLevel::Full);
  EXPECT_EQ(whole->Level, TPictureLevel::Full);
  EXPECT_EQ(whole->Image.size(), QSize(5760, 3840));
  // The fitted copy stays beside it; a whole picture serves a fitted wish when it is
  // the only one of its record.
  EXPECT_EQ(source.Find(0, TPictureLevel::Fitted), a);
  EXPECT_EQ(source.Find(0, TPictureLevel::Full), whole);
  TDocumentPtr wholeD = source.Get(3, TPictureLevel::Full);
  EXPECT_EQ(source.Find(3, TPictureLevel::Fitted), wholeD);

  // The same pixels the reader gives for the stored bytes.
  TDocumentPtr b = source.Get(1, TPictureLevel::Fitted);
  const TPicture direct = ReadPicture(DataFile("canon_ixus_v3.jpg"), QSize(640, 360));
  EXPECT_EQ(b->Image, direct.Image.convertToFormat(b->Image.format()));

  // A picture no larger than the bound is whole already.
  EXPECT_EQ(source.Get(4, TPictureLevel::Fitted)->Level, TPictureLevel::Full);

  // Undecodable and missing records: the blank picture, never null.
  TDocumentPtr c = source.Get(2, TPictureLevel::Fitted);
  EXPECT_TRUE(c->Read);
  EXPECT_FALSE(c->Facts.Decoded);
  EXPECT_EQ(c->Image.size(), QSize(1, 1));
  EXPECT_EQ(c->Stored.FileName, "c.bin");
  for (int32_t r : {5, -1, 1000000}) {
    TDocumentPtr none = source.Get(r, TPictureLevel::Full);
    EXPECT_FALSE(none->Read);
    EXPECT_EQ(none->Image.size(), QSize(1, 1));
  }
}

TEST_F(PictureSourceTest, PreloadedPicturesAreTakenFromTheCache) {
  TPictureSource source(Options());
  source.Preload(
      {{1, TPictureLevel::Fitted}, {3, TPictureLevel::Fitted}, {-1, TPictureLevel::Full}});
  source.WaitIdle();
  EXPECT_EQ(source.Decodes(), 2);
  ASSERT_TRUE(source.Find(3, TPictureLevel::Fitted));
  EXPECT_FALSE(source.Find(3, TPictureLevel::Full));  // the samsung photo is larger than 640
  TDocumentPtr d = source.Get(3, TPictureLevel::Fitted);
  EXPECT_EQ(source.Decodes(), 2);  // no second decode
  EXPECT_EQ(d->Facts.Width, 480);  // 640 x 480 stored, turned upright by its orientation tag
  // Wishing again for what is cached queues nothing.
  source.Preload({{1, TPictureLevel::Fitted}});
  source.WaitIdle();
  EXPECT_EQ(source.Decodes(), 2);
}

TEST_F(PictureSourceTest, ANewWishDropsQueuedWorkThatIsNoLongerWanted) {
  TPictureSource source(Options(QSize(), 1));
  // Whole 22 MP pictures take a while: while the first decodes, the rest wait.
  source.Preload({{0, TPictureLevel::Full},
                  {1, TPictureLevel::Full},
                  {3, TPictureLevel::Full},
                  {4, TPictureLevel::Full}});
  source.Preload({{4, TPictureLevel::Full}});  // a jump: only 4 is wanted now
  source.WaitIdle();
  EXPECT_TRUE(source.Find(4, TPictureLevel::Full));
  EXPECT_FALSE(source.Find(1, TPictureLevel::Full));
  EXPECT_FALSE(source.Find(3, TPictureLevel::Full));
  EXPECT_LE(source.Decodes(), 2);  // 4, and at most the one already under way
}

TEST_F(PictureSourceTest, TheCacheKeepsToItsBudgetsButAlwaysTheLastDocumentOfEach) {
  TPictureSource::TOptions o = Options(QSize(320, 240));
  o.BudgetBytes = 400 * 1024;       // about one fitted picture (320 x 213 x 4)
  o.WholeBudgetBytes = 400 * 1024;  // less than any whole picture here
  TPictureSource source(o);
  source.Get(1, TPictureLevel::Fitted);
  source.Get(3, TPictureLevel::Fitted);
  EXPECT_LE(source.CachedBytes(), o.BudgetBytes);
  EXPECT_TRUE(source.Find(3, TPictureLevel::Fitted));
  EXPECT_FALSE(source.Find(1, TPictureLevel::Fitted));
  source.Get(0, TPictureLevel::Full);  // alone larger than its budget: still kept
  EXPECT_TRUE(source.Find(0, TPictureLevel::Full));
  // A whole picture counts against its own budget: the fitted one stays.
  EXPECT_TRUE(source.Find(3, TPictureLevel::Fitted));
  source.Get(1, TPictureLevel::Full);  // 614 x 460: the next whole one takes its place
  EXPECT_FALSE(source.Find(0, TPictureLevel::Full));
  EXPECT_TRUE(source.Find(1, TPictureLevel::Full));
  EXPECT_TRUE(source.Find(3, TPictureLevel::Fitted));
  source.Clear();
  EXPECT_EQ(source.CachedBytes(), 0);
  EXPECT_FALSE(source.Find(0, TPictureLevel::Full));
}

// What the browser does on a step, for pictures that are portrait when upright (stored
// so, or stored landscape with orientation 6): the next one is decoded ahead fitted, the
// user zooms into the present one (its whole picture enters the cache), and the step
// finds the next one in the cache, at a size the view takes as enough at fit zoom.
TEST(PictureSourcePortrait, APreloadedPortraitIsServedFromTheCacheAtFitZoom) {
  App();
  const QSize screen(320, 256);
  for (const bool turnedByTag : {false, true}) {
    SCOPED_TRACE(turnedByTag ? "stored 601 x 401, orientation 6" : "stored 401 x 601");
    TTempDir dir;
    TShowSpec showSpec;
    for (const char* name : {"a.jpg", "b.jpg"})
      showSpec.Images.push_back(
          {name, 0, turnedByTag ? MakeJpeg(601, 401, 6) : MakeJpeg(401, 601)});
    const std::string path = dir.File("show.exe");
    TPictureSource::TOptions o;
    o.Package = {path, WriteShow(path, showSpec)};
    o.FitWithin = screen;
    o.Workers = 1;
    // Room for a few fitted pictures; a whole one is larger than either budget alone.
    o.BudgetBytes = 4 * 171 * 256 * 4;
    o.WholeBudgetBytes = 401 * 601 * 4 / 2;
    TPictureSource source(o);

    auto viewWantsWhole = [&](const TDocumentPtr& d) {
      TViewport v;
      v.SetView(screen.width(), screen.height());
      v.SetPicture(d->Facts.Width, d->Facts.Height);
      return d->Image.width() < v.PictureWidth() && v.ScaledWidth() > d->Image.width();
    };
    TDocumentPtr a = source.Get(0, TPictureLevel::Fitted);
    ASSERT_TRUE(a->Facts.Decoded);
    EXPECT_EQ(QSize(a->Facts.Width, a->Facts.Height), QSize(401, 601));
    EXPECT_EQ(a->Image.size(), QSize(171, 256));  // 170.81, to the nearest pixel
    EXPECT_FALSE(viewWantsWhole(a));

    source.Preload({{1, TPictureLevel::Fitted}});
    source.WaitIdle();
    EXPECT_EQ(source.Get(0, TPictureLevel::Full)->Image.size(), QSize(401, 601));
    const int64_t decodes = source.Decodes();
    ASSERT_TRUE(source.Find(1, TPictureLevel::Fitted)) << "pushed out by the whole picture";
    TDocumentPtr b = source.Get(1, TPictureLevel::Fitted);
    EXPECT_EQ(source.Decodes(), decodes);
    EXPECT_EQ(b->Level, TPictureLevel::Fitted);
    EXPECT_FALSE(viewWantsWhole(b));
    // Back to the first picture: its fitted copy is there too, beside the whole one.
    EXPECT_EQ(source.Find(0, TPictureLevel::Fitted), a);
    EXPECT_EQ(source.Find(0, TPictureLevel::Full)->Level, TPictureLevel::Full);
  }
}

TEST_F(PictureSourceTest, RequestsAnswerOnTheOwnersThreadAndCancelDropsThem) {
  TPictureSource source(Options());
  std::vector<int32_t> answered;
  const auto* owner = QThread::currentThread();
  auto note = [&](TDocumentPtr d) {
    EXPECT_EQ(QThread::currentThread(), owner);
    answered.push_back(d->Record);
  };
  source.Request(3, TPictureLevel::Fitted, note);
  EXPECT_TRUE(answered.empty());  // never from inside the request
  PumpUntil([&] { return answered.size() == 1; });
  EXPECT_EQ(answered, (std::vector<int32_t>{3}));
  // Cached already: answered at the next turn of the loop.
  source.Request(3, TPictureLevel::Fitted, note);
  PumpUntil([&] { return answered.size() == 2; });
  EXPECT_EQ(answered.size(), 2u);

  // A cancelled request is never answered, though its work may finish.
  source.Request(0, TPictureLevel::Full, note);
  source.Cancel();
  source.WaitIdle();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(answered.size(), 2u);

  // A request that a synchronous Get overtakes is still answered.
  source.Request(1, TPictureLevel::Full, note);
  source.Get(1, TPictureLevel::Full);
  PumpUntil([&] { return answered.size() == 3; });
  EXPECT_EQ(answered.back(), 1);
}

TEST_F(PictureSourceTest, ClosingWithWorkInFlightIsSafe) {
  int answered = 0;
  {
    TPictureSource source(Options(QSize(), 2));
    source.Preload({{0, TPictureLevel::Full}, {3, TPictureLevel::Full}});
    source.Request(1, TPictureLevel::Full, [&](TDocumentPtr) { ++answered; });
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(answered, 0);
}

// The three kinds of key: a file on disk and a record of another show read by the same
// decoder as a record of the open package; another show's record checked against the
// digest its key names.
TEST_F(PictureSourceTest, FilesAndRecordsOfOtherShowsAreReadLikeOwnRecords) {
  TPictureSource source(Options());
  const TDocumentPtr own = source.Get(1, TPictureLevel::Fitted);

  const std::string file = Dir.File("b.jpg");
  WriteFileBytes(file, DataFile("canon_ixus_v3.jpg"));
  const TDocumentPtr onDisk = source.Get(TPictureKey::OfFile(file), TPictureLevel::Fitted);
  ASSERT_TRUE(onDisk->Read);
  EXPECT_EQ(onDisk->Image, own->Image);
  EXPECT_EQ(onDisk->Facts.Width, own->Facts.Width);
  EXPECT_EQ(onDisk->Stored.FileName, file);
  EXPECT_EQ(onDisk->Stored.FileSize, own->Stored.FileSize);
  EXPECT_GT(onDisk->Stored.FileDateTime, 40000);  // the file's modification time
  EXPECT_EQ(onDisk->Record, -1);

  TShowSpec otherSpec;
  otherSpec.Images = {{"x.png", 0, Bytes("not this one")},
                      {"y.jpg", 0, DataFile("canon_ixus_v3.jpg")}};
  const std::string otherPath = Dir.File("other.exe");
  const TPackageRef other{otherPath, WriteShow(otherPath, otherSpec)};
  const std::string digest = Sha256Hex(DataFile("canon_ixus_v3.jpg"));
  std::string upper = digest;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    TPictureKey key;
    bool read;
    TReadFailure failure;
  } cases[] = {
      {"no digest", TPictureKey::OfShowRecord(other, 1), true, TReadFailure::None},
      {"its digest", TPictureKey::OfShowRecord(other, 1, digest), true, TReadFailure::None},
      {"its digest in capitals", TPictureKey::OfShowRecord(other, 1, upper), true,
       TReadFailure::None},
      {"another record's digest", TPictureKey::OfShowRecord(other, 0, digest), false,
       TReadFailure::Changed},
      {"no such record", TPictureKey::OfShowRecord(other, 2), false, TReadFailure::NoRecord},
      {"no such show", TPictureKey::OfShowRecord({Dir.File("gone.exe"), other.StartOffset}, 0),
       false, TReadFailure::Unreadable},
      {"no such file", TPictureKey::OfFile(Dir.File("gone.jpg")), false, TReadFailure::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TDocumentPtr d = source.Get(c.key, TPictureLevel::Fitted);
    EXPECT_EQ(d->Read, c.read);
    EXPECT_EQ(d->Failure, c.failure);
    EXPECT_EQ(d->Key, c.key);
    if (c.read) {
      EXPECT_EQ(d->Image, own->Image);
      EXPECT_EQ(d->Stored.FileName, "y.jpg");
    } else {
      EXPECT_FALSE(d->Facts.Decoded);
      EXPECT_EQ(d->Image.size(), QSize(1, 1));
    }
  }
  // Keys of different kinds never stand for one another in the cache.
  EXPECT_EQ(source.Find(1, TPictureLevel::Fitted), own);
  EXPECT_NE(source.Find(TPictureKey::OfShowRecord(other, 1), TPictureLevel::Fitted), own);
}

// The thumbnail level: the package's stored thumbnail when it has one that decodes,
// otherwise the picture itself decoded within the thumbnail bound.
TEST(PictureSourceThumbnails, StoredThumbnailWhenThereIsOneOtherwiseDecodedSmall) {
  App();
  TTempDir dir;
  TShowSpec showSpec;
  const TBytes blue = PngBytes(400, 300, Qt::blue);
  showSpec.Images = {
      {"stored.png", 0, blue, 0, 4000, 3000, 8, PngBytes(160, 120, Qt::red)},
      {"none.png", 0, blue, 0, 400, 300, 8, {}},
      {"broken.png", 0, blue, 0, 400, 300, 8, Bytes("not a thumbnail")},
      {"tall.png", 0, PngBytes(100, 500, Qt::green)},
  };
  const std::string path = dir.File("show.exe");
  TPictureSource::TOptions o;
  o.Package = {path, WriteShow(path, showSpec)};
  o.FitWithin = QSize(320, 240);
  o.ThumbnailWithin = QSize(80, 60);
  o.Workers = 1;
  TPictureSource source(o);
  struct Case {
    int32_t record;
    QColor colour;
    QSize image, whole;
  } cases[] = {
      {0, Qt::red, {80, 60}, {4000, 3000}},  // scaled into the bound, the record's size
      {1, Qt::blue, {80, 60}, {400, 300}},
      {2, Qt::blue, {80, 60}, {400, 300}},
      {3, Qt::green, {12, 60}, {100, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const TDocumentPtr d = source.Get(c.record, TPictureLevel::Thumbnail);
    EXPECT_EQ(d->Level, TPictureLevel::Thumbnail);
    EXPECT_TRUE(d->Facts.Decoded);
    EXPECT_EQ(d->Image.size(), c.image);
    EXPECT_EQ(d->Image.pixelColor(d->Image.width() / 2, d->Image.height() / 2), c.colour);
    EXPECT_EQ(QSize(d->Facts.Width, d->Facts.Height), c.whole);
  }
  // A thumbnail never serves a wish for the picture, nor the picture one for a thumbnail.
  EXPECT_FALSE(source.Find(1, TPictureLevel::Fitted));
  const TDocumentPtr fitted = source.Get(3, TPictureLevel::Fitted);
  EXPECT_EQ(fitted->Image.size(), QSize(48, 240));
  EXPECT_EQ(source.Find(3, TPictureLevel::Thumbnail)->Image.size(), QSize(12, 60));
}

// Thumbnails wait behind the pictures asked for and decoded ahead, survive the next
// Preload, and keep to a budget of their own: they never push out what was decoded
// ahead.
TEST_F(PictureSourceTest, ThumbnailsQueueBehindPicturesSurvivePreloadsAndKeepToTheirBudget) {
  TPictureSource::TOptions o = Options(QSize(320, 240), 1);
  o.ThumbnailWorkers = 0;  // one worker for all, to see the order
  o.ThumbnailWithin = QSize(80, 60);
  o.BudgetBytes = 3 * 320 * 240 * 4;     // the three fitted pictures below
  o.ThumbnailBudgetBytes = 80 * 60 * 3;  // one opaque thumbnail
  TPictureSource source(o);
  std::vector<std::string> answered;
  auto note = [&](const char* what) {
    return
        [&answered, what](TDocumentPtr d) { answered.push_back(what + std::to_string(d->Record)); };
  };
  // The worker is busy with a whole 22-megapixel photo while the rest is asked for.
  source.Request(0, TPictureLevel::Full, note("full "));
  for (int32_t r : {1, 3, 4, 2}) source.Request(r, TPictureLevel::Thumbnail, note("thumb "));
  source.Request(4, TPictureLevel::Fitted, note("fitted "));
  source.Preload({{1, TPictureLevel::Fitted}, {3, TPictureLevel::Fitted}});
  source.Preload({{3, TPictureLevel::Fitted}});  // a jump: 1 is no longer wanted
  PumpUntil([&] { return answered.size() == 6; });
  source.WaitIdle();
  ASSERT_EQ(answered.size(), 6u);
  // The pictures first (in either order: the worker may not have started the first one
  // when the second was asked for), then the thumbnails in the order asked.
  EXPECT_EQ(std::set<std::string>(answered.begin(), answered.begin() + 2),
            (std::set<std::string>{"full 0", "fitted 4"}));
  EXPECT_EQ(std::vector<std::string>(answered.begin() + 2, answered.end()),
            (std::vector<std::string>{"thumb 1", "thumb 3", "thumb 4", "thumb 2"}));
  EXPECT_FALSE(source.Find(1, TPictureLevel::Fitted));
  // Every fitted picture decoded is still there; of the thumbnails only the last ones.
  for (int32_t r : {3, 4}) EXPECT_TRUE(source.Find(r, TPictureLevel::Fitted)) << r;
  EXPECT_TRUE(source.Find(2, TPictureLevel::Thumbnail));
  EXPECT_FALSE(source.Find(1, TPictureLevel::Thumbnail));
  for (int32_t r : {0, 1, 3}) source.Get(r, TPictureLevel::Thumbnail);
  for (int32_t r : {3, 4}) EXPECT_TRUE(source.Find(r, TPictureLevel::Fitted)) << r;
}

// Many wishes, requests, gets and cancels from the owner while several workers read
// the same package: every document is the one the reader makes for its record.
TEST_F(PictureSourceTest, StressManyWishesGetsAndCancels) {
  TPictureSource::TOptions o = Options(QSize(160, 120), 3);
  o.BudgetBytes = 200 * 1024;
  TPictureSource source(o);
  std::map<int32_t, QImage> expected;
  for (int32_t r : {0, 1, 3, 4}) expected[r] = source.Get(r, TPictureLevel::Fitted)->Image;
  source.Clear();
  std::mt19937 rng(7);
  int answers = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<TPictureWish> wishes;
    for (int i = 0; i < 3; ++i) wishes.push_back({int32_t(rng() % 6), TPictureLevel::Fitted});
    source.Preload(wishes);
    if (round % 3 == 0)
      source.Request(int32_t(rng() % 5), TPictureLevel::Fitted, [&](TDocumentPtr) { ++answers; });
    const int32_t r = int32_t(rng() % 5);
    TDocumentPtr d = source.Get(r, TPictureLevel::Fitted);
    if (expected.count(r)) {
      EXPECT_EQ(d->Image, expected[r]) << "record " << r;
    }
    if (round % 7 == 0) source.Cancel();
    QCoreApplication::processEvents();
  }
  source.WaitIdle();
  QCoreApplication::processEvents();
  EXPECT_LE(source.CachedBytes(), o.BudgetBytes + 160 * 120 * 4);
  EXPECT_GE(answers, 0);
}

}  // namespace
}  // namespace qv::test
