// The choices of "Export video…": four presets in plain words (size and format), with
// the length the video will have and about how large its file will be.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "video/video_options.h"

class QButtonGroup;
class QLabel;

namespace qv::maker {

struct TVideoPreset {
  const char* Name;  // untranslated; shown through TVideoExportDialog's translations
  TVideoOptions Options;
};

// The presets in the order offered; the first is the default: 1080p MP4, 2160p MP4,
// 720p MP4 and 1080p WebM, all at 30 frames per second and the format's quality.
const std::vector<TVideoPreset>& VideoPresets();

// A length as "m:ss", or "h:mm:ss" from an hour on.
QString DurationText(int64_t ms);

class TVideoExportDialog : public QDialog {
  Q_OBJECT
 public:
  // durationMs and withAudio: the video's plan (PlanVideo), for the estimates.
  TVideoExportDialog(int64_t durationMs, bool withAudio, QWidget* parent = nullptr);

  int Preset() const;
  void SetPreset(int index);
  // The chosen preset's options.
  TVideoOptions Options() const;
  QLabel* LengthLabel() const { return FLength; }
  QLabel* SizeLabel() const { return FSize; }

 private:
  void UpdateEstimate();

  int64_t FDurationMs;
  bool FAudio;
  QButtonGroup* FPresets = nullptr;
  QLabel* FLength = nullptr;
  QLabel* FSize = nullptr;
};

}  // namespace qv::maker
