#include "maker/music_list_model.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "maker/picture_model.h"
#include "ui/event_guard.h"

namespace qv::maker {

namespace {

QString DurationText(qint64 ms) {
  if (ms < 0) return QStringLiteral("—");
  const qint64 s = (ms + 500) / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

}  // namespace

TMusicListModel::TMusicListModel(project::TProject& project, QObject* parent)
    : QAbstractTableModel(parent), FProject(project), FRows(int(project.Music.size())) {
  Update();
}

TMusicListModel::~TMusicListModel() = default;

int TMusicListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FRows;
}

int TMusicListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColCount;
}

QVariant TMusicListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FRows || index.row() >= int(FProject.Music.size()))
    return {};
  const project::TItem& it = FProject.Music[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == ColName) return QString::fromStdString(it.StoredName);
      if (index.column() == ColDuration) return DurationText(DurationMs(index.row()));
      if (index.column() == ColSize) return SizeText(it.Size);
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == ColName) return {};
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
      if (index.column() != ColName) return {};
      return QString::fromStdString(it.FromShow() ? it.Show : it.Path);
    default:
      return {};
  }
}

QVariant TMusicListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    // The list's titles belong to the main window's translations.
    case ColName:
      return QCoreApplication::translate("qv::maker::TMakerWindow", "Name");
    case ColDuration:
      return QCoreApplication::translate("qv::maker::TMakerWindow", "Duration");
    case ColSize:
      return QCoreApplication::translate("qv::maker::TMakerWindow", "Size");
    default:
      return {};
  }
}

qint64 TMusicListModel::DurationMs(int row) const {
  if (row < 0 || row >= int(FProject.Music.size())) return -1;
  const auto d = FDurations.find(FProject.Music[size_t(row)].Key());
  return d == FDurations.end() ? -1 : d->second;
}

void TMusicListModel::Reset() {
  beginResetModel();
  FRows = int(FProject.Music.size());
  endResetModel();
  Update();
}

void TMusicListModel::ItemsAppended() {
  const int n = int(FProject.Music.size());
  if (n <= FRows) {
    if (n < FRows) Reset();
    return;
  }
  beginInsertRows(QModelIndex(), FRows, n - 1);
  FRows = n;
  endInsertRows();
  Update();
}

void TMusicListModel::Remove(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // From the last, so the rows still to go keep their numbers.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    if (*r < 0 || *r >= FRows) continue;
    beginRemoveRows(QModelIndex(), *r, *r);
    project::RemoveItems(FProject.Music, {*r});
    FRows = int(FProject.Music.size());
    endRemoveRows();
  }
}

bool TMusicListModel::Move(int row, int delta) {
  const int to = row + delta;
  if (delta == 0 || row < 0 || row >= FRows || to < 0 || to >= FRows) return false;
  // Qt names the place before which the row lands, counted before the move.
  const int before = delta < 0 ? to : to + 1;
  if (!beginMoveRows(QModelIndex(), row, row, QModelIndex(), before)) return false;
  project::MoveItems(FProject.Music, {row}, before);
  endMoveRows();
  return true;
}

void TMusicListModel::Update() {
  for (int i = 0; i < FRows && i < int(FProject.Music.size()); ++i) {
    project::TItem& it = FProject.Music[size_t(i)];
    if (it.FromShow() || it.Size >= 0) continue;
    const QFileInfo fi(QString::fromStdString(it.Path));
    if (!fi.isFile()) continue;
    it.Size = fi.size();
    emit dataChanged(index(i, ColSize), index(i, ColSize));
  }
  ProbeNext();
}

// Lengths are read one track after another by a media player that works off the
// window's thread (Qt Multimedia's back end); the model only takes the answers.
void TMusicListModel::ProbeNext() {
  if (!ReadDurations || !FProbing.empty()) return;
  for (const project::TItem& it : FProject.Music) {
    if (it.FromShow() || FDurations.count(it.Key())) continue;
    if (!FProbe) {
      FProbe = new QMediaPlayer(this);
      // The back end prerolls a track (and learns its length) only with an output; this
      // one stays muted and the track is never played.
      auto* out = new QAudioOutput(FProbe);
      out->setMuted(true);
      FProbe->setAudioOutput(out);
      // The back end may know the length only some time after the media has loaded.
      connect(FProbe, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0) Probed(ms);
      });
      connect(FProbe, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia && FProbe->duration() > 0) Probed(FProbe->duration());
        if (s == QMediaPlayer::InvalidMedia) Probed(-1);
      });
      connect(FProbe, &QMediaPlayer::errorOccurred, this,
              [this](QMediaPlayer::Error, const QString&) { Probed(-1); });
    }
    FProbing = it.Key();
    FProbe->setSource(QUrl::fromLocalFile(QString::fromStdString(it.Path)));
    // A track the back end says nothing about: unknown after a while.
    QTimer::singleShot(5000, this, [this, key = FProbing] {
      if (FProbing != key) return;
      Probed(-1);
    });
    return;
  }
}

void TMusicListModel::Probed(qint64 ms) {
  GuardEvent("TMusicListModel::Probed", [&] {
    if (FProbing.empty()) return;
    FDurations[FProbing] = ms;
    FProbing.clear();
    FProbe->setSource(QUrl());
    for (int i = 0; i < FRows && i < int(FProject.Music.size()); ++i)
      if (FDurations.count(FProject.Music[size_t(i)].Key()))
        emit dataChanged(index(i, ColDuration), index(i, ColDuration));
    QTimer::singleShot(0, this, [this] { GuardEvent("ProbeNext", [&] { ProbeNext(); }); });
  });
}

}  // namespace qv::maker
