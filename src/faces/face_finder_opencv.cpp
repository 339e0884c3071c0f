// The face finder over OpenCV's cascade classifier and the Haar models Debian ships.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "faces/face_finder.h"

namespace qv {
namespace {

// The largest picture accepted, in pixels a side: far beyond any decoded picture.
constexpr int kMaxSide = 1 << 16;

using TClassifierPtr = std::unique_ptr<cv::CascadeClassifier>;

// A classifier is not safe to use from two threads at once, and reading its model costs
// tens of milliseconds: each call borrows one from this pool, which keeps the loaded
// classifiers of each model file for the next call.
class TClassifierPool {
 public:
  TClassifierPtr Take(const std::string& path) {
    {
      std::lock_guard lock(FMutex);
      auto& free = FFree[path];
      if (!free.empty()) {
        TClassifierPtr c = std::move(free.back());
        free.pop_back();
        return c;
      }
    }
    // A missing or damaged model file gives no classifier: no faces. A missing one is
    // not even tried (OpenCV would complain of it on standard error).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    auto c = std::make_unique<cv::CascadeClassifier>();
    if (!c->load(path) || c->empty()) return nullptr;
    return c;
  }
  void Give(const std::string& path, TClassifierPtr c) {
    std::lock_guard lock(FMutex);
    FFree[path].push_back(std::move(c));
  }

 private:
  std::mutex FMutex;
  std::map<std::string, std::vector<TClassifierPtr>> FFree;
};

TClassifierPool& Pool() {
  static TClassifierPool pool;
  return pool;
}

// How the search goes for each model: the factor the window grows by from one size to
// the next (the smaller, the fewer faces fall between two sizes, and the longer it takes)
// and how many overlapping hits make a face. Frontal faces matter most: small steps, and
// enough hits that foliage does not pass for a face. The profile model runs twice (both
// ways), so it takes larger steps, which give fewer hits a face.
struct TSearch {
  const char* File;
  double Step;
  int Hits;
  bool Mirrored;
};
constexpr TSearch kFrontal{"haarcascade_frontalface_default.xml", 1.1, 9, false};
constexpr TSearch kProfile{"haarcascade_profileface.xml", 1.2, 7, true};

// Runs one model on grey (and on its mirror image for a mirrored search), adding the
// boxes found, in grey's pixels, to out.
void Detect(const TSearch& search, const cv::Mat& grey, std::vector<cv::Rect>& out) {
  const std::string path = FaceModelFolder() + "/" + search.File;
  TClassifierPtr c = Pool().Take(path);
  if (!c) return;
  const int minSide =
      std::max(20, int(std::lround(kMinFaceShare * std::min(grey.cols, grey.rows))));
  const cv::Size smallest(minSide, minSide);
  std::vector<cv::Rect> found;
  c->detectMultiScale(grey, found, search.Step, search.Hits, 0, smallest);
  out.insert(out.end(), found.begin(), found.end());
  if (search.Mirrored) {
    cv::Mat flipped;
    cv::flip(grey, flipped, 1);
    found.clear();
    c->detectMultiScale(flipped, found, search.Step, search.Hits, 0, smallest);
    for (cv::Rect r : found) {
      r.x = grey.cols - r.x - r.width;
      out.push_back(r);
    }
  }
  Pool().Give(path, std::move(c));
}

}  // namespace

bool FaceFinderBuilt() {
  return true;
}

std::vector<TFaceBox> FindFaces(const TGreyPixels& picture) {
  if (!picture.Pixels || picture.Width <= 0 || picture.Height <= 0 || picture.Width > kMaxSide ||
      picture.Height > kMaxSide || picture.Stride < picture.Width)
    return {};
  try {
    const cv::Mat whole(picture.Height, picture.Width, CV_8UC1,
                        const_cast<uint8_t*>(picture.Pixels), size_t(picture.Stride));
    // Reduced to the search size, then evened out: the models were trained on
    // histogram-equalised faces, and it helps in dim or flat light.
    const double k =
        std::min(1.0, double(kFaceSearchSide) / std::max(picture.Width, picture.Height));
    cv::Mat grey;
    if (k < 1)
      cv::resize(whole, grey,
                 cv::Size(std::max(1, int(std::lround(picture.Width * k))),
                          std::max(1, int(std::lround(picture.Height * k)))),
                 0, 0, cv::INTER_AREA);
    else
      grey = whole.clone();
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> found;
    Detect(kFrontal, grey, found);
    Detect(kProfile, grey, found);
    std::vector<TFaceBox> faces;
    const double sx = double(picture.Width) / grey.cols, sy = double(picture.Height) / grey.rows;
    for (const cv::Rect& r : found)
      faces.push_back({int(std::lround(r.x * sx)), int(std::lround(r.y * sy)),
                       int(std::lround(r.width * sx)), int(std::lround(r.height * sy))});
    return faces;
  } catch (const std::exception&) {
    // cv::Exception included: a picture the classifier cannot take has no faces.
    return {};
  }
}

}  // namespace qv
