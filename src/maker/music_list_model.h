// The show's music as the maker lists it: one row per music item of the project, in
// play order, with three columns (name, duration, size). The rows follow the items as
// they are added, removed and moved (the view is told which rows changed, never the
// whole list rebuilt), and each track's duration is read in the background, one track
// after another, by a muted media player of Qt Multimedia.
#pragma once

#include <QAbstractTableModel>
#include <map>
#include <string>
#include <vector>

#include "project/project.h"

class QMediaPlayer;

namespace qv::maker {

class TMusicListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { ColName, ColDuration, ColSize, ColCount };

  // Lists project.Music; the project outlives the model.
  explicit TMusicListModel(project::TProject& project, QObject* parent = nullptr);
  ~TMusicListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The project's music was replaced as a whole (a project opened or started).
  void Reset();
  // Items were appended to the project's music since the model last looked.
  void ItemsAppended();
  // Removes the items at rows (any order; rows outside the list are ignored).
  void Remove(std::vector<int> rows);
  // Moves the item at row by delta places (-1 up, +1 down); false when it cannot.
  bool Move(int row, int delta);

  // The track's length in milliseconds; -1 while unknown (not read yet, a record of
  // another show, or a file the media back end cannot read).
  qint64 DurationMs(int row) const;
  // Whether lengths are read. Qt Multimedia's back end runs threads of its own
  // (GStreamer, the sound server's client); tests that do not look at lengths turn it off.
  bool ReadDurations = true;

 private:
  // The sizes of files not known yet, then the next length to read.
  void Update();
  void ProbeNext();
  void Probed(qint64 ms);

  project::TProject& FProject;
  int FRows = 0;  // the rows the view knows of
  QMediaPlayer* FProbe = nullptr;
  std::map<std::string, qint64> FDurations;  // item key -> milliseconds (-1 unknown)
  std::string FProbing;                      // the key being read, "" when idle
};

}  // namespace qv::maker
