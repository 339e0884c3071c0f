// The caption preview: the selected picture shown as the slideshow shows it on a
// screen — fitted to the screen on the show's background, its caption composed by the
// slideshow's own caption step — and scaled down into the widget.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <memory>
#include <string>

#include "app/picture_facts.h"
#include "app/settings_record.h"
#include "compose/caption_render.h"

namespace qv {
}

namespace qv::maker {

class TCaptionPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TCaptionPreview(QWidget* parent = nullptr);
  ~TCaptionPreview() override;

  // The picture with what the caption template reads of it (a null picture: a plain
  // grey one).
  void SetPicture(const QImage& picture, const TPictureFacts& facts, const std::string& storedName,
                  double fileDateTime, double exifDateTime);
  void SetShowSettings(const TSSExeSettings& s);
  // The screen the show is imagined on, in pixels (the primary screen's by default).
  void SetScreenSize(QSize size);
  QSize ScreenSize() const { return FScreen; }

  // The whole screen as the slideshow would show it.
  QImage Screen() const;
  // What the widget shows: the screen scaled into its size, keeping its shape.
  QImage Shown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage FPicture;
  TPictureFacts FFacts;
  std::string FStoredName;
  double FFileDate = 0, FExifDate = 0;
  TSSExeSettings FSettings;
  QSize FScreen;
  mutable QImage FCache;  // Screen(), until something changes
  mutable TCaptionFont FCaptionFont;  // made again only when the settings change
};

}  // namespace qv::maker
