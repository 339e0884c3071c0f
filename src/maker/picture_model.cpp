/*
 * Presents the project's pictures as a list with thumbnails, ordering, drag and drop and the
 * reason a picture cannot be stored. The rows are the project's own vector, so changes made here
 * to its order or length stand between reset or layout signals. When a view asks for a missing
 * thumbnail, the item's key is queued; Pump hands a few keys to the source, and Arrived stores the
 * answer and pumps again. Keys tie answers to items because rows can move meanwhile, and a
 * generation number marks answers from before a reset as stale.
 */
#include "maker/picture_model.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "app/package_check.h"
#include "app/stored_name.h"
#include "base/failure_guard.h"
#include "maker/make_show.h"
#include "picture/picture_format.h"
#include "picture/picture_metadata.h"
#include "picture/pool_task.h"
#include "ui/event_guard.h"

namespace qv::maker {

namespace {

// Days since 1899-12-30 of a file time (local time, as the builder stores it).
double LocalDays(const QDateTime& t) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  const QDateTime local = t.toLocalTime();
  const qint64 secs = epoch.secsTo(QDateTime(local.date(), local.time()));
  return double(secs) / 86400.0;
}

// The style needs the application object, so this must not run before that exists; data() makes
// both placeholders at first use.
QImage Placeholder(bool problem) {
  QImage img(kThumbSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QColor(150, 150, 150));
  p.setBrush(QColor(problem ? 90 : 60, 60, 60, 60));
  p.drawRect(img.rect().adjusted(20, 10, -21, -11));
  if (problem) {
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    icon.paint(&p, img.rect().adjusted(56, 36, -56, -36));
  }
  return img;
}

}  // namespace

// A negative size means unknown and gives an empty text. Each unit is used up to 1024 of it: 1023
// stays in bytes, 1536 becomes 1.5 KB and 1048576 becomes 1.0 MB.
QString SizeText(int64_t bytes) {
  if (bytes < 0) return QString();
  if (bytes < 1024)
    return QCoreApplication::translate("qv::maker", "%n bytes", nullptr, int(bytes));
  const double kb = double(bytes) / 1024.0;
  if (kb < 1024) return QCoreApplication::translate("qv::maker", "%1 KB").arg(kb, 0, 'f', 1);
  const double mb = kb / 1024.0;
  if (mb < 1024) return QCoreApplication::translate("qv::maker", "%1 MB").arg(mb, 0, 'f', 1);
  return QCoreApplication::translate("qv::maker", "%1 GB").arg(mb / 1024.0, 0, 'f', 2);
}

// An empty result means that the name can be stored; CheckFiles puts the text into the item's
// Problem as it is.
std::string StoredNameProblem(const std::string& storedName) {
  switch (package::CheckStoredName(storedName)) {
    case package::TNameFault::NotCp936:
      return QCoreApplication::translate("qv::maker",
                                         "Its name has characters a show cannot store.")
          .toStdString();
    case package::TNameFault::TooLong:
      return QCoreApplication::translate("qv::maker", "Its name is longer than a show can store.")
          .toStdString();
    case package::TNameFault::None:
      break;
  }
  return {};
}

// This key tells the source what to read. It is not item.Key(), the string under which the model
// queues items and keeps thumbnails.
TPictureKey PictureKeyOf(const project::TItem& item) {
  if (!item.FromShow()) return TPictureKey::OfFile(item.Path);
  return TPictureKey::OfShowRecord({item.Show, PackageStartOffset(item.Show)}, item.Record,
                                   item.Sha256);
}

// Empty only when the document was read and also decoded: a file that reads well but is no picture
// still gets a text. For an item taken from a show the message names the show, not a picture file.
std::string PictureProblem(const project::TItem& item, const TPictureDocument& doc) {
  const std::string& where = item.FromShow() ? item.Show : item.Path;
  project::TProblem problem;
  switch (doc.Failure) {
    case TReadFailure::None:
      if (doc.Facts.Decoded) return {};
      return QCoreApplication::translate("qv::maker",
                                         "The player cannot show this file: it is not a "
                                         "picture it can decode.")
          .toStdString();
    case TReadFailure::AccessDenied:
      problem = project::MakeProblem(project::TProblemKind::AccessDenied, where);
      break;
    case TReadFailure::Changed:
      problem = project::MakeProblem(project::TProblemKind::SourceChanged, where);
      problem.Name = item.StoredName;
      break;
    case TReadFailure::NoRecord:
      // Record counts from 0 and the message from 1, so Record 4 is reported as picture 5.
      problem = project::MakeProblem(project::TProblemKind::UnreadableItem, where,
                                     "the show has no picture " + std::to_string(item.Record + 1));
      break;
    case TReadFailure::Unreadable:
      problem = project::MakeProblem(project::TProblemKind::UnreadableItem, where, doc.FailureText);
      break;
  }
  return ProblemText(problem).toStdString();
}

TPictureModel::TPictureModel(project::TProject& project, TPictureSource& source, QObject* parent)
    : QAbstractListModel(parent), FProject(project), FSource(source) {
  // No view is attached during construction, so the items can change without signals.
  CheckFiles(0);
}

// The source may be gone already (the window's member goes before its children): it is
// not called here, and its answers find the model gone.
TPictureModel::~TPictureModel() = default;

void TPictureModel::Reset() {
  beginResetModel();
  // Requests already running are not called back. FRunning keeps counting them, because each of
  // their answers still arrives and lowers it; the new generation only makes Arrived ignore what
  // they bring.
  ++FGeneration;
  FQueue.clear();
  FAsked.clear();
  FThumbs.clear();
  // What was known of the files may have changed with them: looked at again.
  for (auto& it : FProject.Pictures)
    if (!it.FromShow()) {
      // A size of -1 is what makes CheckFiles look at the file again.
      it.Size = -1;
      it.Problem.clear();
    }
  CheckFiles(0);
  endResetModel();
}

// Size, file date and the problems found without reading the file (missing file, a name
// a show cannot store).
void TPictureModel::CheckFiles(int first) {
  for (size_t i = size_t(std::max(first, 0)); i < FProject.Pictures.size(); ++i) {
    project::TItem& it = FProject.Pictures[i];
    // A known size spares the file access, so checking the whole list after each addition stays
    // cheap. A missing file keeps its -1 and is looked for again at the next call.
    if (!it.FromShow() && it.Size < 0) {
      const QFileInfo fi(QString::fromStdString(it.Path));
      if (fi.isFile()) {
        it.Size = fi.size();
        it.FileDateTime = LocalDays(fi.lastModified());
      } else if (it.Problem.empty()) {
        it.Problem = tr("The file is missing.").toStdString();
      }
    }
    // An item carries one problem at a time, and one found earlier is not replaced by the name's.
    if (it.Problem.empty()) it.Problem = StoredNameProblem(it.StoredName);
  }
}

int TPictureModel::AddPaths(const QStringList& paths, int at, std::vector<std::string>& skipped) {
  std::vector<std::string> inputs;
  for (const QString& p : paths) inputs.push_back(p.toStdString());
  const size_t musicBefore = FProject.Music.size();
  beginResetModel();
  const int added = project::AddInputs(FProject, inputs, at, skipped);
  CheckFiles(0);
  endResetModel();
  // The signals go out after the reset has ended, so receivers can already read the new rows.
  // Added music has no row here and is noticed by the changed length of its list.
  if (FProject.Music.size() != musicBefore) emit MusicAdded();
  if (added > 0) emit Edited();
  if (!skipped.empty()) {
    QStringList problems;
    for (const auto& s : skipped) problems << QString::fromStdString(s);
    emit AddProblems(problems);
  }
  return added;
}

// Moves the rows as one block to stand before the row 'before', counted in the old order. Moving
// rows 1 and 4 of A B C D E F before 3 gives A C B E D F: one moved row lay before 3, so the block
// starts at 3 - 1 = 2. Layout signals are used in place of a reset, so views keep their selection
// and current item.
void TPictureModel::MoveRows(const std::vector<int>& rows, int before) {
  std::vector<int> valid;
  const int n = rowCount();
  for (int r : rows)
    if (r >= 0 && r < n) valid.push_back(r);
  if (valid.empty()) return;
  // Sorted and without duplicates, so that the count for the block's start takes each row once.
  std::sort(valid.begin(), valid.end());
  valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
  before = std::clamp(before, 0, n);
  // Where the moved block starts afterwards: the rows before 'before' that stay.
  const int first =
      before - int(std::count_if(valid.begin(), valid.end(), [&](int r) { return r < before; }));
  emit layoutAboutToBeChanged();
  // Read after layoutAboutToBeChanged, because receivers may create persistent indexes in answer
  // to it. The keys are taken before the move, while the old row numbers still lead to the right
  // items.
  const QModelIndexList old = persistentIndexList();
  std::vector<std::string> oldKeys;
  for (const QModelIndex& i : old) oldKeys.push_back(FProject.Pictures[size_t(i.row())].Key());
  project::MoveItems(FProject.Pictures, valid, before);
  QModelIndexList now;
  for (const std::string& k : oldKeys) now << index(RowOfKey(k));
  changePersistentIndexList(old, now);
  emit layoutChanged();
  emit Edited();
  emit RowsPlaced(first, int(valid.size()));
}

// A removed picture's key may still be queued or being read. Pump and Arrived look its row up,
// find none and drop it.
void TPictureModel::RemoveRowList(const std::vector<int>& rows) {
  if (rows.empty()) return;
  beginResetModel();
  project::RemoveItems(FProject.Pictures, rows);
  endResetModel();
  emit Edited();
}

void TPictureModel::Sort(project::TSort by, bool reversed) {
  // Reads the files that lack a date and waits for them, so the call can take a while with many
  // pictures. It runs before the reset begins, since it changes no order.
  if (by == project::TSort::ByDateTaken) FillTakenDates(FProject.Pictures);
  beginResetModel();
  project::SortItems(FProject.Pictures, by, reversed);
  endResetModel();
  emit Edited();
}

void TPictureModel::Reverse() {
  // With fewer than two pictures nothing would change, so the project is not reported as edited.
  if (FProject.Pictures.size() < 2) return;
  beginResetModel();
  std::reverse(FProject.Pictures.begin(), FProject.Pictures.end());
  endResetModel();
  emit Edited();
}

int TPictureModel::RowOfKey(const std::string& key) const {
  for (size_t i = 0; i < FProject.Pictures.size(); ++i)
    if (FProject.Pictures[i].Key() == key) return int(i);
  return -1;
}

// Tells only what has arrived: unlike data() it asks for nothing, and a row outside the list or
// without a thumbnail gives a null image.
QImage TPictureModel::Thumbnail(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const auto it = FThumbs.find(FProject.Pictures[size_t(row)].Key());
  return it == FThumbs.end() ? QImage() : it->second.Image;
}

TPictureFacts TPictureModel::Facts(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const auto it = FThumbs.find(FProject.Pictures[size_t(row)].Key());
  return it == FThumbs.end() ? TPictureFacts() : it->second.Facts;
}

void TPictureModel::WaitThumbnails() {
  // Each round lets the running requests finish, then delivers their answers, and Arrived sends
  // off the next few. A paused queue does not count, because nothing would empty it and the loop
  // would not end.
  while (FRunning > 0 || (!FQueue.empty() && !FPaused)) {
    FSource.WaitIdle();
    // The answers wait in the event queue; taking them asks for the next ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
}

void TPictureModel::StopWorkers() {
  // Raised before the wait, so answers delivered later are dropped. FRunning is left alone, since
  // those answers still lower it.
  ++FGeneration;
  FQueue.clear();
  FAsked.clear();
  FSource.WaitIdle();
}

// A pause holds back new requests only: those already running finish and are stored, and the queue
// is kept for later.
void TPictureModel::SetPaused(bool paused) {
  FPaused = paused;
  if (!paused) Pump();
}

void TPictureModel::Request(const project::TItem& item) const {
  const std::string key = item.Key();
  // FAsked holds the keys queued and those being read, so a key found here but not in the queue is
  // already on its way.
  if (FAsked.count(key)) {
    // Asked again: to the front, it is on the screen now.
    const auto it = std::find(FQueue.begin(), FQueue.end(), key);
    if (it != FQueue.end()) {
      FQueue.erase(it);
      FQueue.push_front(key);
    }
    return;
  }
  FAsked.insert(key);
  FQueue.push_front(key);
  // The requests waiting longest fall off the back. They leave FAsked as well; otherwise their
  // rows could not be asked for again when next painted.
  while (FQueue.size() > kMaxQueued) {
    FAsked.erase(FQueue.back());
    FQueue.pop_back();
  }
  Pump();
}

void TPictureModel::Pump() const {
  auto* self = const_cast<TPictureModel*>(this);
  // A few at a time, so that the rows shown last are asked for first.
  while (!FPaused && FRunning < kMaxAsked && !FQueue.empty()) {
    const std::string key = FQueue.front();
    FQueue.pop_front();
    const int row = RowOfKey(key);
    // The picture was removed while its key waited. Forgetting the key lets it be asked for again
    // if the picture returns.
    if (row < 0) {
      FAsked.erase(key);
      continue;
    }
    // Counted before the request is made, so an answer finds its slot already taken into account.
    ++FRunning;
    const uint64_t generation = FGeneration;
    FSource.Request(PictureKeyOf(FProject.Pictures[size_t(row)]), TPictureLevel::Thumbnail,
                    [model = QPointer<TPictureModel>(self), generation, key](TDocumentPtr doc) {
                      if (model)
                        GuardEvent("thumbnail arrived",
                                   [&] { model->Arrived(generation, key, doc); });
                    });
  }
}

void TPictureModel::Arrived(uint64_t generation, const std::string& key, const TDocumentPtr& doc) {
  // Lowered for stale answers too, because their slot is free again. Otherwise a few resets would
  // leave FRunning at kMaxAsked, and no thumbnail would be requested any more.
  --FRunning;
  // A stale answer must not touch FAsked: the set was emptied with the old generation, and the
  // same key in it now belongs to a newer request.
  if (generation == FGeneration) {
    FAsked.erase(key);
    const int row = RowOfKey(key);
    if (row >= 0) {
      project::TItem& it = FProject.Pictures[size_t(row)];
      // Stored even when the picture could not be decoded; the entry keeps data() from asking for
      // it at every repaint.
      FThumbs[key] = TThumb{doc->Image, doc->Facts};
      if (doc->Read) it.Size = doc->Stored.FileSize;
      // Zero means that no date was found, and a date already known is kept.
      if (doc->Facts.ExifDateTime != 0) it.TakenDateTime = doc->Facts.ExifDateTime;
      // A good reading does not clear an earlier problem, such as a name that cannot be stored.
      if (const std::string problem = PictureProblem(it, *doc); !problem.empty())
        it.Problem = problem;
      emit dataChanged(index(row), index(row));
      emit ThumbnailReady(row);
    }
  }
  Pump();
}

int TPictureModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(FProject.Pictures.size());
}

QVariant TPictureModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const project::TItem& item = FProject.Pictures[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      QString text = QString::fromStdString(item.StoredName);
      if (item.Size >= 0) text += "\n" + SizeText(item.Size);
      return text;
    }
    case Qt::ToolTipRole: {
      QString tip = QString::fromStdString(item.FromShow() ? item.StoredName : item.Path);
      if (item.FromShow())
        tip += "\n" + tr("From the show %1").arg(QString::fromStdString(item.Show));
      if (!item.Problem.empty())
        tip += "\n" + tr("Not stored: %1").arg(QString::fromStdString(item.Problem));
      return tip;
    }
    case Qt::AccessibleTextRole:
      return QString::fromStdString(item.StoredName);
    case Qt::AccessibleDescriptionRole:
      return QString::fromStdString(item.Problem);
    case Qt::ForegroundRole:
      if (!item.Problem.empty()) return QColor(200, 30, 30);
      return {};
    case Qt::DecorationRole: {
      const auto it = FThumbs.find(item.Key());
      if (it != FThumbs.end() && it->second.Facts.Decoded) return it->second.Image;
      // Loading starts here, so pictures are read as views ask for their decoration. Items with a
      // known problem are not requested.
      if (it == FThumbs.end() && item.Problem.empty()) Request(item);
      static const QImage waiting = Placeholder(false);
      static const QImage bad = Placeholder(true);
      return item.Problem.empty() && it == FThumbs.end() ? waiting : bad;
    }
    default:
      return {};
  }
}

Qt::ItemFlags TPictureModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = QAbstractListModel::flags(index);
  // The invalid index stands for the space outside the items; without the flag a drop there would
  // be refused.
  if (!index.isValid()) return base | Qt::ItemIsDropEnabled;
  return base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions TPictureModel::supportedDropActions() const {
  return Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
}

Qt::DropActions TPictureModel::supportedDragActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

QStringList TPictureModel::mimeTypes() const {
  return {kRowsMime, "text/uri-list"};
}

// The row numbers travel as text, rows 0, 3 and 5 as 0,3,5, and dropMimeData splits them at the
// commas.
QMimeData* TPictureModel::mimeData(const QModelIndexList& indexes) const {
  QStringList rows;
  for (const QModelIndex& i : indexes)
    if (i.isValid()) rows << QString::number(i.row());
  auto* data = new QMimeData;
  data->setData(kRowsMime, rows.join(',').toUtf8());
  return data;
}

bool TPictureModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) const {
  return data && (data->hasFormat(kRowsMime) || data->hasUrls());
}

bool TPictureModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
  if (!data || action == Qt::IgnoreAction) return false;
  // Dropped onto a cell: before it.
  if (row < 0 && parent.isValid()) row = parent.row();
  // Still negative when dropped on the empty space: the end of the list.
  if (row < 0) row = rowCount();
  bool done = false;
  if (data->hasFormat(kRowsMime)) {
    std::vector<int> rows;
    for (const QByteArray& r : data->data(kRowsMime).split(',')) {
      bool ok = false;
      const int v = r.toInt(&ok);
      if (ok) rows.push_back(v);
    }
    // MoveRows counts its target in the order before the move, as the drop's row does, so no
    // correction is needed. It also leaves out numbers outside the list.
    MoveRows(rows, row);
    return !rows.empty();
  }
  if (data->hasUrls()) {
    QStringList paths;
    for (const QUrl& u : data->urls())
      if (u.isLocalFile()) paths << u.toLocalFile();
    // Not passed on from here: AddPaths already reports these texts through AddProblems.
    std::vector<std::string> skipped;
    done = !paths.isEmpty();
    if (done) AddPaths(paths, row, skipped);
  }
  return done;
}

bool TPictureModel::removeRows(int row, int count, const QModelIndex& parent) {
  // A range reaching partly outside the list is refused whole, not shortened.
  if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
  std::vector<int> rows;
  for (int r = row; r < row + count; ++r) rows.push_back(r);
  RemoveRowList(rows);
  return true;
}

// Reads the missing dates on several threads. The workers draw indexes from one shared counter, so
// each item is handled by a single worker and is written without a lock. The vector must not
// change its length until the call returns.
void FillTakenDates(std::vector<project::TItem>& items) {
  QThreadPool pool;
  pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
  std::atomic<size_t> next{0};
  const int workers = pool.maxThreadCount();
  for (int w = 0; w < workers; ++w) {
    StartPoolTask(pool, [&items, &next] {
      for (size_t i = next++; i < items.size(); i = next++) {
        project::TItem& it = items[i];
        if (it.TakenDateTime != 0 || it.FromShow()) continue;
        // A failure in one file ends that file's reading only; its date stays 0 and the worker
        // goes on with the next index.
        SwallowFailures("FillTakenDates", [&] {
          QFile f(QString::fromStdString(it.Path));
          if (!f.open(QIODevice::ReadOnly)) return;
          // The EXIF block of a photo lies in its first segments.
          const QByteArray head = f.read(256 * 1024);
          const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
          const std::string format = DetectPictureFormat(p, size_t(head.size()));
          TPictureFacts facts;
          TTiffHints hints;
          ReadPictureMetadata(p, size_t(head.size()), format, facts, hints);
          it.TakenDateTime = facts.ExifDateTime;
        });
      }
    });
  }
  // The tasks hold references to items and to the local counter, so the function must not return
  // before they have finished.
  WaitPoolIdle(pool);
}

}  // namespace qv::maker
