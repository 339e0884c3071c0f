// The maker's settings: every setting of a show, grouped and in plain words, each
// starting at the builder's default, with the previews that show what they do — the
// selected transition played over the first two pictures and the caption drawn on the
// selected picture by the slideshow's own renderer.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "app/picture_facts.h"
#include "app/settings_record.h"
#include "project/project.h"

namespace qv::maker {

class TSettingsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TSettingsPanel(QWidget* parent = nullptr);
  ~TSettingsPanel() override;

  // Shows a project's settings and package options (no Changed signal). The password
  // fields are emptied: the password is never kept in a project.
  void SetProject(const TSSExeSettings& settings, const project::TPackageOptions& package);
  TSSExeSettings Settings() const;
  project::TPackageOptions Package() const;

  // The password typed twice, when the package is encrypted and both entries agree and
  // can be stored; nullopt otherwise (PasswordProblem says why, "" when none is needed).
  std::optional<std::string> Password() const;
  std::string PasswordProblem() const;
  // Whether anything is typed in either password field.
  bool PasswordTyped() const;

  // The control that shows a setting of the show (named as in SettingsProperties(); the
  // first of the text style's check boxes), or null when no control shows it.
  QWidget* ControlOf(std::string_view property) const;
  // The width the tabs' titles take side by side.
  int TabsWidth() const;

  // The pictures the transition preview plays between (the first two of the project;
  // null images: a plain dark and a plain light picture).
  void SetTransitionPictures(const QImage& first, const QImage& second);
  // The picture the caption preview is drawn on, with what the caption template reads.
  void SetCaptionPicture(const QImage& picture, const TPictureFacts& facts,
                         const std::string& storedName, double fileDateTime, double exifDateTime);
  // The picture the pan and zoom preview moves: its own move (none: the default one),
  // its position in the show, and the focus the default move keeps in sight (its faces).
  void SetMotionPicture(const QImage& picture, const std::optional<TSlideMotion>& own, int index,
                        const std::optional<TMotionRect>& focus = std::nullopt);

 signals:
  // Any setting or package option was changed by the user.
  void Changed();

 private:
  void Touched();  // a control changed
  void Refresh();  // what follows from the values: enabled controls, notes, previews

  struct TImpl;
  TImpl* FImpl;
};

}  // namespace qv::maker
