#include "app/catalogue.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>

#include "app/kestrin_utils.h"
#include "app/package_schema.h"
#include "base/file_util.h"

namespace qv {

namespace {

// Draws every entry of list into out, in the order picked: pick(k) chooses among the k
// entries still in the list, which keeps its order. A Fenwick tree over the list's
// positions finds the r-th remaining entry in O(log n), so a pass is O(n log n).
void DrawPass(const std::vector<int32_t>& list, std::vector<int32_t>& out,
              const TRandomPick& pick) {
  const size_t n = list.size();
  std::vector<int32_t> tree(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    tree[i] += 1;
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) tree[parent] += tree[i];
  }
  size_t top = 1;
  while (top * 2 <= n) top *= 2;
  for (size_t k = n; k >= 1; --k) {
    int32_t r = pick(int32_t(k));
    if (r < 0) r = 0;
    if (size_t(r) >= k) r = int32_t(k - 1);
    // The smallest position whose prefix count is r + 1.
    size_t pos = 0;
    int32_t rest = r + 1;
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

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

TRandomSource ClockRandomSource() {
  return [] {
    // Two builds within one clock tick still get different seeds.
    static std::atomic<uint64_t> serial{0};
    uint64_t seed = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    seed ^= ++serial * 0x9E3779B97F4A7C15ull;
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

std::vector<int32_t> BuildOrder(int32_t n, bool shuffle, const TRandomPick& pick) {
  std::vector<int32_t> order(size_t(n > 0 ? n : 0));
  for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
  if (!shuffle || order.empty()) return order;
  std::vector<int32_t> list = order;
  DrawPass(list, order, pick);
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
  for (size_t i = 1; i < ext.size(); ++i)
    if (!IsAsciiAlnum(ext[i])) return "";
  return ext;
}

TMediaCatalogue::TMediaCatalogue() : FRandomSource(ClockRandomSource()) {}

TMediaCatalogue::~TMediaCatalogue() {
  Close();
}

void TMediaCatalogue::SetStartup(const TStartupState& s) {
  DatabaseFile = s.DatabaseFile;
  StartOffset = s.StartOffset;
  TempParent = s.TempParent;
  OSClass = s.OSClass;
  MusicTempFile = s.MusicTempFile;
}

TRandomPick TMediaCatalogue::NewPick() {
  TRandomSource source = FRandomSource ? FRandomSource : ClockRandomSource();
  return source();
}

void TMediaCatalogue::OpenCursor(TTinyTable& cursor, const std::string& tableName) {
  cursor.Close();
  cursor.SetDatabaseName(DatabaseFile);
  cursor.SetKestrinStartOffSet(StartOffset);
  cursor.SetTableName(tableName);
  cursor.SetReadOnly(true);
  cursor.Open();
}

void TMediaCatalogue::OpenImages(bool AllowRandom) {
  try {
    OpenCursor(ImageDB, package::images::kTable);
    ImageCount = ImageDB.RecordCount();
    CurImage = 0;
    BuildImageOrder(AllowRandom && ShowSettings && ShowSettings->SS_RandomPlay);
  } catch (...) {
  }
}

void TMediaCatalogue::OpenThumbs() {
  try {
    OpenCursor(ThumbDB, package::thumbs::kTable);
  } catch (...) {
  }
}

void TMediaCatalogue::BuildImageOrder(bool Shuffle) {
  try {
    ImageOrder = BuildOrder(ImageCount, Shuffle, Shuffle ? NewPick() : TRandomPick());
  } catch (...) {
  }
}

void TMediaCatalogue::BuildMusicOrder(bool Shuffle) {
  try {
    int32_t n = MusicDB.Active() ? MusicDB.RecordCount() : 0;
    MusicOrder = BuildOrder(n, Shuffle, Shuffle ? NewPick() : TRandomPick());
  } catch (...) {
  }
}

int32_t TMediaCatalogue::RecordAt(int32_t Index) const {
  if (Index < 0 || size_t(Index) >= ImageOrder.size()) return -1;
  return ImageOrder[size_t(Index)];
}

int32_t TMediaCatalogue::LoadImage(int32_t Index) {
  CurImage = Index;
  return RecordAt(Index);
}

int32_t TMediaCatalogue::LoadCurrentImage() {
  if (CurImage < 0 || CurImage > ImageCount - 1) CurImage = 0;
  return LoadImage(CurImage);
}

void TMediaCatalogue::PrevImage() {
  if (HasPrevImage()) --CurImage;
}

void TMediaCatalogue::NextImage() {
  if (HasNextImage()) ++CurImage;
}

void TMediaCatalogue::FirstImage() {
  CurImage = 0;
}

void TMediaCatalogue::LastImage() {
  CurImage = ImageCount - 1;
}

bool TMediaCatalogue::ReadImage(int32_t Record, TStoredImage& Out) {
  Out = TStoredImage();
  try {
    const int recNo = Record + 1;
    if (Record < 0 || !ImageDB.Active()) return false;
    ImageDB.SetRecNo(recNo);
    if (ImageDB.RecNo() != recNo) return false;
    Out.Facts.FileName = ImageDB.FieldByName(package::images::kFileName).AsString();
    Out.Facts.FileDateTime = ImageDB.FieldByName(package::images::kFileDateTime).AsDateTime();
    Out.Facts.ExifDateTime = ImageDB.FieldByName(package::images::kExifDateTime).AsDateTime();
    Out.Data =
        ImageDB.CreateBlobStream(ImageDB.FieldByName(package::images::kImageData), bmRead)->Bytes();
    Out.Facts.FileSize = int64_t(Out.Data.size());
    return true;
  } catch (...) {
    return false;
  }
}

bool TMediaCatalogue::ReadThumbnail(int32_t Record, TStoredThumbnail& Out) {
  Out = TStoredThumbnail();
  try {
    const int recNo = Record + 1;
    if (Record < 0 || !ThumbDB.Active()) return false;
    ThumbDB.SetRecNo(recNo);
    if (ThumbDB.RecNo() != recNo) return false;
    TTinyTable& t = ThumbDB;
    Out.FileName = t.FieldByName(package::thumbs::kFileName).AsString();
    Out.Width = t.FieldByName(package::thumbs::kWidth).AsInteger();
    Out.Height = t.FieldByName(package::thumbs::kHeight).AsInteger();
    Out.FileSize = t.FieldByName(package::thumbs::kSize).AsInteger();
    Out.ImageType = t.FieldByName(package::thumbs::kImageType).AsInteger();
    Out.Data = t.CreateBlobStream(t.FieldByName(package::thumbs::kThumbData), bmRead)->Bytes();
    return true;
  } catch (...) {
    return false;
  }
}

void TMediaCatalogue::OpenMusic() {
  try {
    OpenCursor(MusicDB, package::musics::kTable);
    MusicCount = MusicDB.RecordCount();
    CurMusic = 1;
    BuildMusicOrder(ShowSettings && ShowSettings->SS_Music == 2);
    bool audio = false;
    try {
      audio = FWaveOutAvailable && FWaveOutAvailable();
    } catch (...) {
      audio = false;
    }
    if (!audio) MusicCount = 0;
  } catch (...) {
  }
}

void TMediaCatalogue::ExtractMusic(int32_t Index) {
  CurMusic = Index;
  try {
    if (Index < 0 || size_t(Index) >= MusicOrder.size()) return;
    const int recNo = MusicOrder[size_t(Index)] + 1;
    MusicDB.SetRecNo(recNo);
    if (!MusicDB.Active() || MusicDB.RecNo() != recNo) return;
    std::string ext = MusicExtension(MusicDB.FieldByName(package::musics::kFileName).AsString());
    auto stream =
        MusicDB.CreateBlobStream(MusicDB.FieldByName(package::musics::kMusicData), bmRead);
    if (TempFolder.empty()) {
      FTempFolderOwner.SetParent(TempParent);
      TempFolder = FTempFolderOwner.Path();
    }
    // Without a folder of our own the track would land in the working directory.
    if (TempFolder.empty()) return;
    if (!MusicTempFile.empty()) ForceDeleteFile(MusicTempFile);
    MusicTempFile = TempFolder + "QXSLMusic" + ext;
    ForceDeleteFile(MusicTempFile);
    WriteNewFile(MusicTempFile, stream->Bytes(), 0600);
  } catch (...) {
  }
}

void TMediaCatalogue::NextMusic() {
  if (!HasNextMusic()) return;
  ++CurMusic;
  ExtractMusic(CurMusic);
}

void TMediaCatalogue::FirstMusic() {
  CurMusic = 0;
  ExtractMusic(0);
}

namespace {
void CloseCursor(TTinyTable& t) {
  try {
    if (t.Active()) t.Close();
  } catch (...) {
    // A read-only cursor loses nothing by a failed close.
  }
}
}  // namespace

void TMediaCatalogue::CloseImages() {
  CloseCursor(ImageDB);
  CloseCursor(ThumbDB);
}

void TMediaCatalogue::CloseMusic() {
  CloseCursor(MusicDB);
}

void TMediaCatalogue::Close() {
  CloseImages();
  CloseMusic();
  if (!MusicTempFile.empty()) ForceDeleteFile(MusicTempFile);
}

}  // namespace qv
