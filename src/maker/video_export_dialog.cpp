/*
 * Lets the user pick one of a fixed list of size and format presets and shows what the choice
 * leads to. Each radio button carries its preset's list index as its id, which ties together the
 * selection, the options handed out and the size estimate. The length stays fixed for the dialog's
 * life, while the size is worked out again when another preset is chosen.
 */
#include "maker/video_export_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "maker/picture_model.h"

namespace qv::maker {

namespace {

TVideoOptions Preset(int width, int height, TVideoFormat format) {
  TVideoOptions o;
  o.Width = width;
  o.Height = height;
  o.Format = format;
  return o;
}

}  // namespace

const std::vector<TVideoPreset>& VideoPresets() {
  // Built once, on the first call, so the returned reference stays valid afterwards.
  // QT_TRANSLATE_NOOP only marks the names; the dialog's tr() looks them up in the same context.
  static const std::vector<TVideoPreset> presets = {
      {QT_TRANSLATE_NOOP("qv::maker::TVideoExportDialog", "Phones and the web — 1080p MP4"),
       Preset(1920, 1080, TVideoFormat::Mp4)},
      {QT_TRANSLATE_NOOP("qv::maker::TVideoExportDialog", "TV — 2160p MP4"),
       Preset(3840, 2160, TVideoFormat::Mp4)},
      {QT_TRANSLATE_NOOP("qv::maker::TVideoExportDialog", "Small — 720p MP4"),
       Preset(1280, 720, TVideoFormat::Mp4)},
      {QT_TRANSLATE_NOOP("qv::maker::TVideoExportDialog", "WebM"),
       Preset(1920, 1080, TVideoFormat::WebM)},
  };
  return presets;
}

QString DurationText(int64_t ms) {
  // Rounds to whole seconds before the form is chosen, so carries come out right: 59600 ms gives
  // 60 s and "1:00", 3599500 ms gives 3600 s and "1:00:00". A negative length counts as 0.
  const int64_t s = (std::max<int64_t>(0, ms) + 500) / 1000;
  if (s >= 3600)
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

TVideoExportDialog::TVideoExportDialog(int64_t durationMs, bool withAudio, QWidget* parent)
    : QDialog(parent), FDurationMs(durationMs), FAudio(withAudio) {
  setObjectName("VideoExportDialog");
  setMinimumWidth(380);
  setWindowTitle(tr("Export video"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr("Size and format"), this);
  auto* groupLayout = new QVBoxLayout(group);
  FPresets = new QButtonGroup(this);
  for (size_t i = 0; i < VideoPresets().size(); ++i) {
    auto* b = new QRadioButton(tr(VideoPresets()[i].Name), group);
    b->setObjectName(QStringLiteral("VideoPreset%1").arg(i));
    b->setAccessibleName(b->text());
    // The id must equal the index in VideoPresets(), because Options() uses the checked id as that
    // index.
    FPresets->addButton(b, int(i));
    groupLayout->addWidget(b);
  }
  layout->addWidget(group);

  auto* facts = new QFormLayout;
  FLength = new QLabel(this);
  FLength->setObjectName("VideoLength");
  FSize = new QLabel(this);
  FSize->setObjectName("VideoSize");
  facts->addRow(tr("Length:"), FLength);
  facts->addRow(tr("File size:"), FSize);
  layout->addLayout(facts);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Export…"));
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(tr("Choose where to save the video"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // A change of choice toggles one button off and another on; only the one turned on matters here.
  connect(FPresets, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) UpdateEstimate();
  });
  FPresets->button(0)->setChecked(true);
  FLength->setText(DurationText(FDurationMs));
  UpdateEstimate();
}

int TVideoExportDialog::Preset() const {
  // checkedId() is -1 while no button is checked; that becomes preset 0, so Options() still has an
  // entry to read.
  return std::max(0, FPresets->checkedId());
}

void TVideoExportDialog::SetPreset(int index) {
  // An index without a button leaves the choice as it is.
  if (QAbstractButton* b = FPresets->button(index)) b->setChecked(true);
}

TVideoOptions TVideoExportDialog::Options() const {
  return VideoPresets()[size_t(Preset())].Options;
}

void TVideoExportDialog::UpdateEstimate() {
  FSize->setText(tr("about %1").arg(SizeText(EstimateVideoBytes(Options(), FDurationMs, FAudio))));
}

}  // namespace qv::maker
