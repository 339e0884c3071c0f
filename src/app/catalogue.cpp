/*
 * Translates positions in a play order into zero-based package records, for pictures and for
 * music, and moves the current position along. Opening a table counts its records, resets the
 * position and builds the order; the Open calls use the package location current at that moment,
 * so SetStartup or UsePackage must come first. A track is extracted either through MusicDB on the
 * caller's thread or by a worker. Both paths share FMusicTempFile, the file to replace next, so
 * the synchronous one cancels the worker before it starts.
 */
#include "app/catalogue.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>

#include "app/kestrin_utils.h"
#include "app/package_schema.h"
#include "base/failure_guard.h"
#include "base/file_util.h"
#include "db/table.h"

namespace qv {

namespace {

// Draws every entry of list into out, in the order picked: pick(k) chooses among the k
// entries still in the list, which keeps its order. A Fenwick tree over the list's
// positions finds the r-th remaining entry in O(log n), so a pass is O(n log n).
void DrawPass(const std::vector<int32_t>& list, std::vector<int32_t>& out,
              const TRandomPick& pick) {
  const size_t n = list.size();
  std::vector<int32_t> tree(n + 1, 0);
  // Builds the tree in O(n): each node is complete when reached and adds its sum to its parent,
  // found by adding the lowest set bit. For n = 6, nodes 1 to 6 become 1, 2, 1, 4, 1, 2.
  for (size_t i = 1; i <= n; ++i) {
    tree[i] += 1;
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) tree[parent] += tree[i];
  }
  size_t top = 1;
  while (top * 2 <= n) top *= 2;
  for (size_t k = n; k >= 1; --k) {
    int32_t r = pick(int32_t(k));
    // A pick outside 0 ... k-1 is clamped, so even a faulty source yields a permutation.
    if (r < 0) r = 0;
    if (size_t(r) >= k) r = int32_t(k - 1);
    // The smallest position whose prefix count is r + 1.
    size_t pos = 0;
    int32_t rest = r + 1;
    // Skips blocks whose count stays below rest, so pos ends as the zero-based index of the wanted
    // entry. With n = 6 and list[3] already drawn, r = 3 gives rest = 4: the block of four holds
    // 3, so pos = 4 and rest = 1, and the smaller steps add nothing. The result is list[4].
    for (size_t step = top; step > 0; step >>= 1) {
      if (pos + step <= n && tree[pos + step] < rest) {
        pos += step;
        rest -= tree[pos];
      }
    }
    out[n - k] = list[pos];
    for (size_t i = pos + 1; i <= n; i += i & (~i + 1)) tree[i] -= 1;
  }
}

// Explicit ranges don't depend on the locale and accept negative char values, unlike std::isalnum.
bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

TRandomSource ClockRandomSource() {
  return [] {
    // Two builds within one clock tick still get different seeds.
    static std::atomic<uint64_t> serial{0};
    uint64_t seed = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // The multiplier is odd, so different serials give different products modulo 2^64.
    seed ^= ++serial * 0x9E3779B97F4A7C15ull;
    // Copying a std::function copies its lambda; the shared pointer makes all copies of a pick
    // continue one sequence instead of replaying it.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

std::vector<int32_t> BuildOrder(int32_t n, bool shuffle, const TRandomPick& pick) {
  std::vector<int32_t> order(size_t(n > 0 ? n : 0));
  for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
  // An unshuffled caller passes an empty pick, which would throw if called, so this return must
  // precede the draws.
  if (!shuffle || order.empty()) return order;
  std::vector<int32_t> list = order;
  DrawPass(list, order, pick);
  // DrawPass reads list while overwriting out, so the two must be separate vectors.
  list = order;
  DrawPass(list, order, pick);
  return order;
}

std::string MusicExtension(const std::string& storedName) {
  size_t dot = storedName.rfind('.');
  if (dot == std::string::npos) return "";
  size_t sep = storedName.find_last_of("\\:");
  if (sep != std::string::npos && sep > dot) return "";
  std::string ext = storedName.substr(dot);
  // The extension becomes part of a path: only a short run of letters and digits is
  // safe there, whatever the stored name holds.
  if (ext.size() < 2 || ext.size() > 11) return "";
  // A forward slash isn't among the separators above; "a.b/track" is rejected here instead.
  for (size_t i = 1; i < ext.size(); ++i)
    if (!IsAsciiAlnum(ext[i])) return "";
  return ext;
}

TMediaCatalogue::TMediaCatalogue()
    : ImageDB(std::make_unique<TTinyTable>()),
      MusicDB(std::make_unique<TTinyTable>()),
      FRandomSource(ClockRandomSource()) {}

TMediaCatalogue::~TMediaCatalogue() {
  Close();
}

void TMediaCatalogue::SetStartup(const TStartupState& s) {
  FDatabaseFile = s.DatabaseFile;
  FStartOffset = s.StartOffset;
  FTempParent = s.TempParent;
  FOSClass = s.OSClass;
  // A track named by the start-up state counts as the previous one: Close deletes it too.
  FMusicTempFile = s.MusicTempFile;
}

void TMediaCatalogue::UsePackage(TPackageRef package) {
  FDatabaseFile = std::move(package.DatabaseFile);
  FStartOffset = package.StartOffset;
}

bool TMediaCatalogue::SeekRecord(int32_t record) {
  for (size_t i = 0; i < FImageOrder.size(); ++i) {
    if (FImageOrder[i] != record) continue;
    FCurImage = int32_t(i);
    return true;
  }
  return false;
}

TRandomPick TMediaCatalogue::NewPick() {
  TRandomSource source = FRandomSource ? FRandomSource : ClockRandomSource();
  return source();
}

void TMediaCatalogue::OpenCursor(TTinyTable& cursor, const std::string& tableName) {
  cursor.Close();
  cursor.SetDatabaseName(FDatabaseFile);
  cursor.SetKestrinStartOffSet(FStartOffset);
  cursor.SetTableName(tableName);
  cursor.SetReadOnly(true);
  cursor.Open();
}

void TMediaCatalogue::OpenImages(bool AllowRandom) {
  SwallowFailures([&] {
    FMotionMode = TMotionMode::Off;
    OpenCursor(*ImageDB, package::images::kTable);
    // Must precede BuildImageOrder, which takes its length from FImageCount.
    FImageCount = ImageDB->RecordCount();
    if (ImageDB->FindField(package::images::kMotion)) FMotionMode = TMotionMode::Gentle;
    FCurImage = 0;
    BuildImageOrder(AllowRandom && FShowSettings && FShowSettings->SS_RandomPlay);
  });
}

void TMediaCatalogue::OpenThumbs() {
  FThumbReader = std::make_unique<TImageRecordReader>(Package());
}

void TMediaCatalogue::BuildImageOrder(bool Shuffle) {
  SwallowFailures(
      [&] { FImageOrder = BuildOrder(FImageCount, Shuffle, Shuffle ? NewPick() : TRandomPick()); });
}

void TMediaCatalogue::BuildMusicOrder(bool Shuffle) {
  SwallowFailures([&] {
    // Counts from the cursor, not FMusicCount, which OpenMusic sets to 0 without audio.
    int32_t n = MusicDB->Active() ? MusicDB->RecordCount() : 0;
    FMusicOrder = BuildOrder(n, Shuffle, Shuffle ? NewPick() : TRandomPick());
  });
}

int32_t TMediaCatalogue::RecordAt(int32_t Index) const {
  if (Index < 0 || size_t(Index) >= FImageOrder.size()) return -1;
  return FImageOrder[size_t(Index)];
}

int32_t TMediaCatalogue::LoadImage(int32_t Index) {
  // Even an out-of-range Index is stored; LoadCurrentImage later moves it to 0.
  FCurImage = Index;
  return RecordAt(Index);
}

int32_t TMediaCatalogue::LoadCurrentImage() {
  if (FCurImage < 0 || FCurImage > FImageCount - 1) FCurImage = 0;
  return LoadImage(FCurImage);
}

void TMediaCatalogue::PrevImage() {
  if (HasPrevImage()) --FCurImage;
}

void TMediaCatalogue::NextImage() {
  if (HasNextImage()) ++FCurImage;
}

void TMediaCatalogue::FirstImage() {
  FCurImage = 0;
}

void TMediaCatalogue::LastImage() {
  // With no images this gives -1, for which RecordAt returns -1.
  FCurImage = FImageCount - 1;
}

bool TMediaCatalogue::ReadThumbnail(int32_t Record, TStoredThumbnail& Out, bool WithData) {
  Out = TStoredThumbnail();
  return FThumbReader && FThumbReader->ReadThumbnail(Record, Out, WithData);
}

void TMediaCatalogue::OpenMusic() {
  CancelMusicExtraction();
  SwallowFailures([&] {
    OpenCursor(*MusicDB, package::musics::kTable);
    FMusicCount = MusicDB->RecordCount();
    FCurMusic = 1;
    BuildMusicOrder(FShowSettings && FShowSettings->SS_Music == 2);
    const bool audio = SwallowFailuresOr(false, "WaveOutAvailable",
                                         [&] { return FWaveOutAvailable && FWaveOutAvailable(); });
    if (!audio) FMusicCount = 0;
  });
}

const std::string& TMediaCatalogue::MakeTempFolder() {
  // A folder set by ExtractInto is used as it is. While the path is empty, each call tries again.
  if (FTempFolder.empty()) {
    FTempFolderOwner.SetParent(FTempParent);
    FTempFolder = FTempFolderOwner.Path();
  }
  return FTempFolder;
}

void TMediaCatalogue::ExtractMusic(int32_t Index) {
  CancelMusicExtraction();
  FCurMusic = Index;
  SwallowFailures([&] {
    if (Index < 0 || size_t(Index) >= FMusicOrder.size()) return;
    // Order entries count from 0 and cursor records from 1: entry 4 is record 5.
    const int recNo = FMusicOrder[size_t(Index)] + 1;
    MusicDB->SetRecNo(recNo);
    // If the cursor didn't reach the requested record, stop rather than extract a different track.
    if (!MusicDB->Active() || MusicDB->RecNo() != recNo) return;
    std::string ext = MusicExtension(MusicDB->FieldByName(package::musics::kFileName).AsString());
    auto stream =
        MusicDB->CreateBlobStream(MusicDB->FieldByName(package::musics::kMusicData), bmRead);
    // Without a folder of our own the track would land in the working directory.
    if (MakeTempFolder().empty()) return;
    FMusicTempFile = WriteMusicTempFile(FTempFolder, ext, FMusicTempFile, stream->Bytes(), nullptr);
  });
}

void TMediaCatalogue::ExtractMusicAsync(int32_t Index, TPostToOwner post, TMusicReady ready) {
  FCurMusic = Index;
  TMusicExtractor::TRequest request;
  request.DatabaseFile = FDatabaseFile;
  request.StartOffset = FStartOffset;
  if (Index >= 0 && size_t(Index) < FMusicOrder.size()) request.Record = FMusicOrder[size_t(Index)];
  // Swallowed separately: without a folder the request still goes out, so ready can report the
  // failure.
  SwallowFailures([&] { request.Folder = MakeTempFolder(); });
  request.Previous = FMusicTempFile;
  if (!FMusicExtractor) FMusicExtractor = std::make_unique<TMusicExtractor>();
  FMusicExtractor->Request(request, std::move(post),
                           [this, ready = std::move(ready)](bool ok, const std::string& file) {
                             // The name is stored before ready runs, so ready can already read
                             // MusicTempFile. The callback holds a raw this; the destructor
                             // cancels pending requests through Close.
                             if (!file.empty()) FMusicTempFile = file;
                             if (ready) ready(ok);
                           });
}

void TMediaCatalogue::CancelMusicExtraction() {
  if (FMusicExtractor) FMusicExtractor->Cancel(FMusicTempFile);
}

void TMediaCatalogue::WaitMusicExtraction() {
  if (FMusicExtractor) FMusicExtractor->WaitIdle();
}

void TMediaCatalogue::NextMusic() {
  if (!HasNextMusic()) return;
  ++FCurMusic;
  ExtractMusic(FCurMusic);
}

void TMediaCatalogue::FirstMusic() {
  FCurMusic = 0;
  // With an empty order the position still becomes 0, but no file is written.
  ExtractMusic(0);
}

namespace {
// A read-only cursor loses nothing by a failed close.
void CloseCursor(TTinyTable& t) {
  SwallowFailures([&] {
    if (t.Active()) t.Close();
  });
}
}  // namespace

void TMediaCatalogue::CloseImages() {
  CloseCursor(*ImageDB);
  // ReadThumbnail returns false from here until OpenThumbs runs again.
  FThumbReader.reset();
}

void TMediaCatalogue::CloseMusic() {
  // The worker's cursor too: it is idle and closed once this returns.
  CancelMusicExtraction();
  CloseCursor(*MusicDB);
}

void TMediaCatalogue::Close() {
  CloseImages();
  CloseMusic();
  // Comes after CloseMusic, when the worker no longer writes. The name is kept, so the destructor
  // may ask again after an explicit Close; ForceDeleteFile simply returns when the file is gone.
  if (!FMusicTempFile.empty()) ForceDeleteFile(FMusicTempFile);
}

}  // namespace qv
