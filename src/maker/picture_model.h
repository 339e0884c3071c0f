// The maker's picture grid: a list model over the project's pictures whose cells show
// the thumbnail, the stored name and the size, and mark a picture the player cannot
// show with the reason. Thumbnails come from the maker's picture source (its thumbnail
// level, picture/picture_source.h), asked only for the rows the view asks for (the
// visible ones), newest request first, a few at a time and with a bounded queue, so a
// project of a thousand pictures stays responsive. Drops of rows
// from the grid move them; drops of files and folders from the file manager add them
// (music files go to the project's music).
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/picture_facts.h"
#include "picture/picture_source.h"
#include "project/project.h"

namespace qv::maker {

// The bound of the grid's thumbnails (the maker's picture source gives them so).
inline constexpr QSize kThumbSize(160, 120);

// The MIME type of rows dragged inside the grid.
inline constexpr const char* kRowsMime = "application/x-quorvex-maker-rows";

// The size of a file for people: "850 bytes", "12.3 KB", "4.5 MB", "1.20 GB".
QString SizeText(int64_t bytes);

// Why the player cannot use a stored name ("" when it can), by the package's name rule
// (app/stored_name.h), in the user's language.
std::string StoredNameProblem(const std::string& storedName);

// The picture source's key of an item: its file, or its record of another show (found
// through that show's trailer) with the SHA-256 the item remembers.
TPictureKey PictureKeyOf(const project::TItem& item);

// Why the player cannot use the picture of a document read for an item ("" when it
// can), in the user's language.
std::string PictureProblem(const project::TItem& item, const TPictureDocument& doc);

class TPictureModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // project is borrowed for the model's life; call Reset after replacing it. The source is
  // borrowed too: the model never calls it from its destructor, and answers that come
  // after the model is gone are dropped.
  TPictureModel(project::TProject& project, TPictureSource& source, QObject* parent = nullptr);
  ~TPictureModel() override;

  // The project was replaced or changed from outside: cancels the thumbnails of the
  // old one and shows the new one.
  void Reset();

  // Adds files and folders (pictures at row 'at', -1 at the end; music to the music
  // list). Returns how many were added; problems go to skipped.
  int AddPaths(const QStringList& paths, int at, std::vector<std::string>& skipped);
  // Moves rows to stand before row 'before'; removes rows; sorts.
  void MoveRows(const std::vector<int>& rows, int before);
  void RemoveRowList(const std::vector<int>& rows);
  void Sort(project::TSort by, bool reversed);
  // Turns the present order around.
  void Reverse();

  // The thumbnail of a row (null until decoded).
  QImage Thumbnail(int row) const;
  // The facts read while decoding a row's thumbnail (default facts until then).
  TPictureFacts Facts(int row) const;
  // Drops the waiting requests and waits for the source's workers (the answers of the
  // thumbnails under way are dropped): no reader of the model's is at work afterwards.
  void StopWorkers();
  // Holds the thumbnail requests (the preview wants the cores); requests wait.
  void SetPaused(bool paused);
  // Waits until the thumbnails requested so far have arrived (tests).
  void WaitThumbnails();
  // The largest number of thumbnail requests kept waiting (older ones are dropped and
  // asked again when their rows are shown again), and the number handed to the source at
  // a time.
  static constexpr size_t kMaxQueued = 96;
  static constexpr int kMaxAsked = 3;

  // QAbstractListModel
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 signals:
  // The user changed the pictures or the music (added, moved, removed, sorted).
  void Edited();
  // Music was added by a drop or an add.
  void MusicAdded();
  // Files could not be added (each "path: reason").
  void AddProblems(const QStringList& problems);
  // Rows now at first ... first+count-1 were just placed by a move (to select them).
  void RowsPlaced(int first, int count);
  // A thumbnail (or the facts beside it) arrived.
  void ThumbnailReady(int row);

 private:
  struct TThumb {
    QImage Image;
    TPictureFacts Facts;
  };
  void Request(const project::TItem& item) const;
  void Pump() const;
  void Arrived(uint64_t generation, const std::string& key, const TDocumentPtr& doc);
  void CheckFiles(int first);
  int RowOfKey(const std::string& key) const;

  project::TProject& FProject;
  TPictureSource& FSource;
  uint64_t FGeneration = 0;
  std::map<std::string, TThumb> FThumbs;
  mutable std::deque<std::string> FQueue;  // keys waiting, newest first
  mutable std::set<std::string> FAsked;    // queued or asked of the source
  mutable int FRunning = 0;                // asked of the source, not yet answered
  bool FPaused = false;
};

// Reads the date taken of every picture that has none yet (the EXIF block only, on
// worker threads); pictures without one keep 0.
void FillTakenDates(std::vector<project::TItem>& items);

}  // namespace qv::maker
