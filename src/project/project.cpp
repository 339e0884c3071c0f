/*
 * Keeps a show project in memory and carries it to and from its JSON file. ExpandInputs and
 * AddInputs turn files and folders into items, and MoveItems, RemoveItems and SortItems rearrange
 * them. Load parses the text and hands it to FromJson, while Save writes what ToJson returns; both
 * directions resolve paths against the project's folder, so items read here hold absolute paths
 * and relative ones exist only in the file. FromJson throws at the first bad value, whereas Check
 * collects all the problems it finds in a finished project.
 */
#include "project/project.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/settings_json.h"
#include "app/stored_name.h"
#include "base/atomic_file.h"

namespace qv::project {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

// An absolute, normalised path without a trailing separator.
fs::path Absolute(const fs::path& p) {
  fs::path a = fs::absolute(p).lexically_normal();
  // A trailing separator leaves the file name empty, so "/photos/trip/" becomes "/photos/trip";
  // the root itself is left alone.
  if (!a.has_filename() && a.has_parent_path() && a != a.root_path()) a = a.parent_path();
  return a;
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which bytes above 0x7F would be as
  // signed chars.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The project's folder: where relative paths in its file start from.
fs::path ProjectFolder(const std::string& projectFile) {
  // Made absolute first, so a bare "trip.json" gives the working directory rather than an empty
  // path.
  return Absolute(projectFile).parent_path();
}

// How a path is written in the project file: relative to the project's folder when the
// file is inside it or at most two levels above it (and not only under the root),
// absolute otherwise, so moving a folder of photos with its project keeps it whole while
// a file on another disk keeps its place.
std::string PathForFile(const std::string& path, const fs::path& folder) {
  // From the folder /data/shows/trip, /data/photos/a.jpg becomes "../../photos/a.jpg": two levels
  // up, meeting at /data. From /shows/trip, /photos/a.jpg is also two levels up but meets at the
  // root, so it is written absolute.
  fs::path abs = Absolute(path);
  fs::path rel = abs.lexically_relative(folder);
  if (rel.empty()) return abs.generic_string();
  int up = 0;
  // Both paths are normalised, so the ".." parts all stand at the front and their number is the
  // number of levels climbed.
  for (const auto& part : rel)
    if (part == "..") ++up;
  fs::path common = folder;
  for (int i = 0; i < up; ++i) common = common.parent_path();
  if (up > 2 || common == common.root_path()) return abs.generic_string();
  return rel.generic_string();
}

std::string PathFromFile(const std::string& written, const fs::path& folder) {
  fs::path p(written);
  // Undoes PathForFile: normalising the joined path removes the ".." parts, so paths can be
  // compared as text, as AddInputs does.
  return Absolute(p.is_absolute() ? p : folder / p).string();
}

std::string FileName(const std::string& path) {
  return fs::path(path).filename().string();
}

}  // namespace

std::string TItem::Key() const {
  // The stored name is part of the key, so one source listed under two names gives two keys.
  return (FromShow() ? Show + "#" + std::to_string(Record) : Path) + "\n" + StoredName;
}

// FromJson starts from these defaults, so settings missing from a project file keep them.
TProject::TProject() : Settings(DefaultShowSettings()) {}

// Runs of digits are compared as numbers, other characters without regard to case. The digits are
// never converted, so a run of any length cannot overflow.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) &&
        std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && a[i2] == '0') ++i2;
      while (j2 < b.size() && b[j2] == '0') ++j2;
      size_t ie = i2, je = j2;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      // With leading zeros skipped, the longer run is the larger number: "img2" comes before
      // "img10" because 1 digit is less than 2. Runs of equal length compare as text.
      if (ie - i2 != je - j2) return ie - i2 < je - j2;
      int c = a.compare(i2, ie - i2, b, j2, je - j2);
      if (c != 0) return c < 0;
      i = ie;
      j = je;
      continue;
    }
    int x = std::tolower(static_cast<unsigned char>(a[i])),
        y = std::tolower(static_cast<unsigned char>(b[j]));
    if (x != y) return x < y;
    ++i;
    ++j;
  }
  // At least one name is used up here, so the one with less left comes first: "a" before "a1".
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // a stable tie-break between names equal but for case or zeros
}

// Goes by the extension alone and never opens the file; a name without a dot is not music.
bool IsMusicName(const std::string& path) {
  static const char* kMusic[] = {"mp3", "wav", "wma", "ogg", "flac", "m4a"};
  std::string name = FileName(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = Lower(name.substr(dot + 1));
  for (const char* m : kMusic)
    if (ext == m) return true;
  return false;
}

// Folders are walked in depth and files taken as named, whatever their type. Inputs that cannot be
// used are noted in skipped with a reason and do not stop the rest. Duplicates stay; AddInputs
// removes them.
std::vector<TItem> ExpandInputs(const std::vector<std::string>& inputs, bool keepPaths,
                                std::vector<std::string>& skipped) {
  std::vector<TItem> items;
  auto add = [&](const fs::path& file, const fs::path& root) {
    TItem it;
    it.Path = file.string();
    // For the folder /photos, the file /photos/sea/a.jpg is stored as "sea/a.jpg"; the same file
    // named directly is stored as "a.jpg". With keepPaths both get the full path.
    it.StoredName = keepPaths      ? it.Path
                    : root.empty() ? file.filename().string()
                                   : file.lexically_relative(root).generic_string();
    items.push_back(std::move(it));
  };
  // The folders being walked (their real paths): a link back to one of them is a loop.
  std::set<fs::path> walking;
  std::function<void(const fs::path&, const fs::path&)> walk = [&](const fs::path& dir,
                                                                   const fs::path& root) {
    std::error_code ec;
    fs::path real = fs::canonical(dir, ec);
    // A failed insert means this real folder is already open further up the walk, and following it
    // would never end. When the real path cannot be found, the check is skipped and the listing
    // below decides.
    if (!ec && !walking.insert(real).second) {
      skipped.push_back(dir.string() + ": a link to a folder that contains it");
      return;
    }
    // Gathered before going deeper, because a directory lists its entries in no set order and they
    // must be sorted; it also closes the iterator before the recursion.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(*it);
    // An error ends the listing and is reported, but the entries read before it are still used.
    if (ec) skipped.push_back(dir.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
      return NaturalLess(x.path().filename().string(), y.path().filename().string());
    });
    for (const auto& e : entries) {
      std::error_code ec2;
      // These tests follow links: a link to a folder is walked, a link to a file is added, and a
      // dangling link is skipped.
      if (e.is_directory(ec2))
        walk(e.path(), root);
      else if (e.is_regular_file(ec2))
        add(e.path(), root);
      else
        skipped.push_back(e.path().string() + ": not a regular file");
    }
    // Only the folders on the current branch count as a loop, so a folder reached by two separate
    // links is walked both times.
    walking.erase(real);
  };
  for (const std::string& in : inputs) {
    fs::path abs = Absolute(in);
    std::error_code ec;
    if (fs::is_directory(abs, ec))
      walk(abs, abs);
    else if (fs::exists(abs, ec))
      add(abs, {});
    else
      skipped.push_back(in + ": no such file or folder");
  }
  return items;
}

// Adds the files not yet in the project and returns how many, pictures and tracks together. New
// pictures go in as one block at the given position; tracks are appended to the music list.
int AddInputs(TProject& p, const std::vector<std::string>& inputs, int at,
              std::vector<std::string>& skipped) {
  std::set<std::string> have;
  for (const auto* list : {&p.Pictures, &p.Music})
    for (const TItem& it : *list)
      if (!it.FromShow()) have.insert(it.Path);
  std::vector<TItem> pictures;
  int added = 0;
  for (TItem& it : ExpandInputs(inputs, false, skipped)) {
    // The set also grows with the new paths, so a file named twice, or named along with its
    // folder, is added once.
    if (!have.insert(it.Path).second) continue;
    ++added;
    if (IsMusicName(it.Path))
      p.Music.push_back(std::move(it));
    else
      pictures.push_back(std::move(it));
  }
  // A negative position, or one past the end, means the end of the list.
  size_t pos = at < 0 || size_t(at) > p.Pictures.size() ? p.Pictures.size() : size_t(at);
  p.Pictures.insert(p.Pictures.begin() + long(pos), std::make_move_iterator(pictures.begin()),
                    std::make_move_iterator(pictures.end()));
  return added;
}

namespace {

// The valid positions of rows, each once, ascending.
std::vector<int> CleanRows(std::vector<int> rows, size_t size) {
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || size_t(r) >= size; }),
      rows.end());
  std::sort(rows.begin(), rows.end());
  // unique drops only neighbouring duplicates, so the sort has to come first.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace

// The position before refers to the list as it stands before the move. For A B C D E with rows 1
// and 3 and before 4, the rest is A C E, two of which stood before position 4, so the result is A
// C B D E. Moved items keep their list order, and a negative position means the front.
void MoveItems(std::vector<TItem>& items, std::vector<int> rows, int before) {
  rows = CleanRows(std::move(rows), items.size());
  if (rows.empty()) return;
  size_t target = before < 0 ? 0 : std::min(size_t(before), items.size());
  std::vector<TItem> moved, rest;
  size_t next = 0, insertAt = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // One pass is enough because CleanRows made the rows ascending and unique.
    if (next < rows.size() && size_t(rows[next]) == i) {
      moved.push_back(std::move(items[i]));
      ++next;
      continue;
    }
    if (i < target) ++insertAt;
    rest.push_back(std::move(items[i]));
  }
  rest.insert(rest.begin() + long(insertAt), std::make_move_iterator(moved.begin()),
              std::make_move_iterator(moved.end()));
  items = std::move(rest);
}

void RemoveItems(std::vector<TItem>& items, std::vector<int> rows) {
  rows = CleanRows(std::move(rows), items.size());
  // Erased from the back, so the positions still to be erased do not shift.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) items.erase(items.begin() + *r);
}

void SortItems(std::vector<TItem>& items, TSort by, bool reversed) {
  auto when = [](const TItem& it) {
    // The time a picture was taken wins; zero means it is not known, and the file's time stands
    // in.
    return it.TakenDateTime != 0 ? it.TakenDateTime : it.FileDateTime;
  };
  auto less = [&](const TItem& a, const TItem& b) {
    if (by == TSort::ByName) return NaturalLess(a.StoredName, b.StoredName);
    return when(a) < when(b);
  };
  // Reversed keeps items that compare equal in their present order too.
  std::stable_sort(items.begin(), items.end(), [&](const TItem& a, const TItem& b) {
    // Swapping the arguments keeps a strict ordering, as stable_sort requires; negating less would
    // call equal items smaller than each other.
    return reversed ? less(b, a) : less(a, b);
  });
}

// The ordered JSON type keeps members in the order they are set here, so that order decides how
// the saved file reads.
ojson ToJson(const TProject& p, const std::string& projectFile) {
  const fs::path folder = ProjectFolder(projectFile);
  ojson j;
  j["settings"] = SettingsToJson(p.Settings);
  ojson pkg;
  pkg["compress"] = p.Package.Compress;
  pkg["encrypted"] = p.Package.Encrypted;
  pkg["cipher"] = p.Package.Cipher;
  pkg["mode"] = p.Package.Mode;
  pkg["thin"] = p.Package.Thin;
  if (!p.Package.Thumbnail.empty()) pkg["thumbnail"] = PathForFile(p.Package.Thumbnail, folder);
  // Written only for a show that moves, so the files of still shows stay as they were.
  if (p.Package.Motion == TMotionMode::Gentle) pkg["motion"] = "gentle";
  j["package"] = pkg;
  // The dates SortItems uses are not written, so items read back start without them.
  auto items = [&](const std::vector<TItem>& list) {
    ojson out = ojson::array();
    for (const TItem& it : list) {
      ojson o;
      if (it.FromShow()) {
        o["show"] = PathForFile(it.Show, folder);
        o["record"] = it.Record;
        o["name"] = it.StoredName;
        if (!it.Sha256.empty()) o["sha256"] = it.Sha256;
      } else {
        o["path"] = PathForFile(it.Path, folder);
        o["name"] = it.StoredName;
      }
      if (it.Motion) o["motion"] = MotionText(it.Motion);
      out.push_back(std::move(o));
    }
    return out;
  };
  j["pictures"] = items(p.Pictures);
  j["music"] = items(p.Music);
  return j;
}

// Every top-level member is optional and keeps its default when absent, and unknown ones are
// ignored, but a known one with a wrong value throws. The project is built in a local, so the
// caller never gets a half-read one.
TProject FromJson(const nlohmann::json& j, const std::string& projectFile) {
  const fs::path folder = ProjectFolder(projectFile);
  // Returns the exception instead of throwing it, so "throw" stays visible wherever reading stops.
  auto fail = [&](const std::string& what) -> EProjectError {
    return EProjectError(projectFile + ": " + what);
  };
  if (!j.is_object()) throw fail("a project file holds a JSON object");
  TProject p;
  if (j.contains("settings")) {
    const auto& s = j["settings"];
    if (!s.is_object()) throw fail("\"settings\" must be an object");
    try {
      ApplySettingsJson(p.Settings, s);
    } catch (const std::exception& e) {
      // Thrown again as EProjectError, so the message names the project file and the section.
      throw fail(std::string("in \"settings\": ") + e.what());
    }
  }
  if (j.contains("package")) {
    const auto& k = j["package"];
    if (!k.is_object()) throw fail("\"package\" must be an object");
    auto flag = [&](const char* name, bool& out) {
      if (!k.contains(name)) return;
      if (!k[name].is_boolean())
        throw fail(std::string("\"package\": \"") + name + "\" must be true or false");
      out = k[name].get<bool>();
    };
    flag("compress", p.Package.Compress);
    flag("encrypted", p.Package.Encrypted);
    flag("thin", p.Package.Thin);
    if (k.contains("cipher")) {
      const auto& c = k["cipher"];
      if (!c.is_string() || (c != "Blowfish" && c != "Twofish" && c != "Gost"))
        throw fail("\"package\": \"cipher\" must be \"Blowfish\", \"Twofish\" or \"Gost\"");
      p.Package.Cipher = c.get<std::string>();
    }
    if (k.contains("mode")) {
      const auto& m = k["mode"];
      // The range is tested on the 64-bit value before narrowing: 4294967297 cut down to int could
      // pass as 1.
      if (!m.is_number_integer() || m.get<int64_t>() < 0 || m.get<int64_t>() > 4)
        throw fail("\"package\": \"mode\" must be a whole number from 0 to 4");
      p.Package.Mode = int(m.get<int64_t>());
    }
    if (k.contains("motion")) {
      const auto& m = k["motion"];
      if (!m.is_string() || (m != "gentle" && m != "off"))
        throw fail("\"package\": \"motion\" must be \"gentle\" or \"off\"");
      p.Package.Motion = m == "gentle" ? TMotionMode::Gentle : TMotionMode::Off;
    }
    if (k.contains("thumbnail")) {
      if (!k["thumbnail"].is_string()) throw fail("\"package\": \"thumbnail\" must be a path");
      std::string t = k["thumbnail"].get<std::string>();
      // An empty text means no thumbnail; resolved as a path, it would name the project's folder.
      if (!t.empty()) p.Package.Thumbnail = PathFromFile(t, folder);
    }
  }
  // Reads one list. An entry is either a plain path, named after its file, or an object as ToJson
  // writes it. Positions in messages count from 1.
  auto items = [&](const char* member, const char* what, std::vector<TItem>& out) {
    if (!j.contains(member)) return;
    const auto& list = j[member];
    if (!list.is_array()) throw fail(std::string("\"") + member + "\" must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& e = list[i];
      std::string where = std::string(what) + " " + std::to_string(i + 1);
      TItem it;
      if (e.is_string()) {
        if (e.get<std::string>().empty()) throw fail(where + " has an empty path");
        it.Path = PathFromFile(e.get<std::string>(), folder);
        it.StoredName = FileName(it.Path);
        out.push_back(std::move(it));
        continue;
      }
      if (!e.is_object()) throw fail(where + " must be a path or an object");
      // Tells a missing member (nullopt) from an empty one, so that each can have its own rule
      // below.
      auto text = [&](const char* name) -> std::optional<std::string> {
        if (!e.contains(name)) return std::nullopt;
        if (!e[name].is_string()) throw fail(where + ": \"" + name + "\" must be text");
        return e[name].get<std::string>();
      };
      // All five are read before the entry's form is known, so a "sha256" that is not text is
      // refused even beside a "path", where its value is not used.
      std::optional<std::string> path = text("path"), show = text("show"), name = text("name"),
                                 sha = text("sha256"), motion = text("motion");
      if (path && show) throw fail(where + " has both a \"path\" and a \"show\"");
      if ((path && path->empty()) || (show && show->empty()))
        throw fail(where + " has an empty path");
      if (path) {
        it.Path = PathFromFile(*path, folder);
        it.StoredName = name ? *name : FileName(it.Path);
      } else if (show) {
        it.Show = PathFromFile(*show, folder);
        // Tested as 64 bits against INT32_MAX before the cast below, so a large number cannot wrap
        // round to another record.
        if (!e.contains("record") || !e["record"].is_number_integer() ||
            e["record"].get<int64_t>() < 0 || e["record"].get<int64_t>() > INT32_MAX)
          throw fail(where + " needs a \"record\": the record's position in the show, from 0");
        it.Record = int32_t(e["record"].get<int64_t>());
        // A record has no file name to fall back on, unlike a path, so the name must be given.
        if (!name) throw fail(where + " needs a \"name\"");
        it.StoredName = *name;
        if (sha) it.Sha256 = *sha;
      } else {
        throw fail(where + " has neither a \"path\" nor a \"show\" to take it from");
      }
      if (it.StoredName.empty()) throw fail(where + " has an empty \"name\"");
      if (motion) {
        bool valid = false;
        it.Motion = ParseMotionText(*motion, &valid);
        if (!valid)
          throw fail(where +
                     ": \"motion\" must be \"auto\" or eight fractions \"x y w h x y w h\" "
                     "of two rectangles inside the picture");
      }
      out.push_back(std::move(it));
    }
  };
  items("pictures", "picture", p.Pictures);
  items("music", "track", p.Music);
  return p;
}

TProject Load(const std::string& projectFile) {
  std::ifstream in(projectFile, std::ios::binary);
  if (!in) throw EProjectError("cannot open " + projectFile + ": " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EProjectError("cannot read " + projectFile + ": " + std::strerror(errno));
  // With exceptions off, bad syntax gives a discarded value, which the next line turns into a
  // single message; an empty file ends there too.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) throw EProjectError(projectFile + " is not a project file (not JSON)");
  return FromJson(j, projectFile);
}

void Save(const TProject& p, const std::string& projectFile) {
  // The whole text is made before the disk is touched, so a failure while building it leaves the
  // old file as it was.
  const std::string text = ToJson(p, projectFile).dump(2) + "\n";
  try {
    AtomicReplace(Absolute(projectFile).string(), TBytes(text.begin(), text.end()));
  } catch (const EFileWriteError& e) {
    throw EProjectError("cannot save " + projectFile + ": " +
                        (e.NoSpace() ? "not enough space on the disk" : std::strerror(e.Errno)));
  }
}

// Reports pictures first, then tracks, in list order; a single item can give up to three problems.
// It looks at the disk on each call, so the answer can change while the project does not.
std::vector<TProblem> Check(const TProject& p) {
  std::vector<TProblem> out;
  if (p.Pictures.empty() && p.Music.empty()) out.push_back(MakeProblem(TProblemKind::NoItems));
  auto check = [&](const std::vector<TItem>& list, bool music) {
    // Made anew for each list, so a picture and a track may share a name but two pictures may not.
    std::map<std::string, const TItem*> seen;
    for (const TItem& it : list) {
      const std::string& source = it.FromShow() ? it.Show : it.Path;
      if (package::TNameFault fault = package::CheckStoredName(it.StoredName);
          fault != package::TNameFault::None) {
        TProblem bad = MakeProblem(TProblemKind::BadName, source);
        bad.Name = it.StoredName;
        bad.Fault = fault;
        out.push_back(std::move(bad));
      }
      // emplace keeps the first item of a name, so three pictures called "a.jpg" give two
      // problems, both naming the first as Other.
      auto [at, fresh] = seen.emplace(it.StoredName, &it);
      if (!fresh) {
        const TItem& first = *at->second;
        TProblem same = MakeProblem(TProblemKind::SameName, source);
        same.Name = it.StoredName;
        same.Other = first.FromShow() ? first.Show : first.Path;
        same.Music = music;
        out.push_back(std::move(same));
      }
      std::error_code ec;
      // A path that cannot be examined counts as missing too, since exists returns false on an
      // error.
      if (!fs::exists(source, ec))
        out.push_back(MakeProblem(
            it.FromShow() ? TProblemKind::MissingShow : TProblemKind::MissingFile, source));
    }
  };
  check(p.Pictures, false);
  check(p.Music, true);
  return out;
}

// The sentences come in the order of Check; an empty result means it found nothing wrong.
std::vector<std::string> Validate(const TProject& p) {
  std::vector<std::string> out;
  for (const TProblem& problem : Check(p)) out.push_back(problem.Text());
  return out;
}

}  // namespace qv::project
