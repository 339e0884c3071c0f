#include "maker/settings_panel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/settings_json.h"

namespace qv::maker {

struct TSettingsPanel::TImpl {
  TSSExeSettings Settings = DefaultShowSettings();
  project::TPackageOptions Package;
  QLineEdit* Title = nullptr;
  QCheckBox* StartupPage = nullptr;
};

TSettingsPanel::TSettingsPanel(QWidget* parent) : QWidget(parent), FImpl(new TImpl) {
  auto* layout = new QVBoxLayout(this);
  FImpl->Title = new QLineEdit(this);
  FImpl->StartupPage = new QCheckBox(tr("Show a start page"), this);
  layout->addWidget(FImpl->Title);
  layout->addWidget(FImpl->StartupPage);
  SetProject(FImpl->Settings, FImpl->Package);
  connect(FImpl->Title, &QLineEdit::textEdited, this, &TSettingsPanel::Changed);
  connect(FImpl->StartupPage, &QCheckBox::toggled, this, &TSettingsPanel::Changed);
}

TSettingsPanel::~TSettingsPanel() { delete FImpl; }

void TSettingsPanel::SetProject(const TSSExeSettings& settings,
                                const project::TPackageOptions& package) {
  const QSignalBlocker b(this);
  FImpl->Settings = settings;
  FImpl->Package = package;
  FImpl->Title->setText(QString::fromStdString(settings.SS_Caption));
  FImpl->StartupPage->setChecked(settings.SS_StartupPage);
}

TSSExeSettings TSettingsPanel::Settings() const {
  TSSExeSettings s = FImpl->Settings;
  s.SS_Caption = FImpl->Title->text().toStdString();
  s.SS_StartupPage = FImpl->StartupPage->isChecked();
  return s;
}

project::TPackageOptions TSettingsPanel::Package() const { return FImpl->Package; }

std::optional<std::string> TSettingsPanel::Password() const { return std::nullopt; }
std::string TSettingsPanel::PasswordProblem() const { return ""; }

void TSettingsPanel::SetTransitionPictures(const QImage&, const QImage&) {}
void TSettingsPanel::SetCaptionPicture(const QImage&, const TPictureFacts&, const std::string&,
                                       double, double) {}

}  // namespace qv::maker
