// quorvex-pack caption --template TEXT FILE...: the slideshow caption each image file
// would get, its own path standing for the stored file name.
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/caption_template.h"
#include "base/date_time.h"
#include "base/file_util.h"
#include "tools/pack_commands.h"
#ifdef QV_HAVE_UI
#include "picture/picture_reader.h"
#endif

namespace qv::pack {

#ifdef QV_HAVE_UI
namespace {

const QSize kCaptionDecodeSize(256, 256);  // facts keep the full size

int Usage() {
  return UsageError("caption");
}

}  // namespace

int CmdCaption(const TArgs& args) {
  std::string templ;
  bool haveTemplate = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--template") {
      if (i + 1 >= args.size()) return Usage();
      templ = args[++i];
      haveTemplate = true;
    } else if (a.rfind("--template=", 0) == 0) {
      templ = a.substr(11);
      haveTemplate = true;
    } else if (a == "--") {
      files.insert(files.end(), args.begin() + long(i) + 1, args.end());
      break;
    } else {
      files.push_back(a);
    }
  }
  if (!haveTemplate || files.empty()) return Usage();

  int status = 0;
  for (const std::string& file : files) {
    struct stat st {};
    TBytes bytes;
    try {
      if (::stat(file.c_str(), &st) != 0) throw std::runtime_error("");
      bytes = ReadWholeFile(file, UINT64_MAX);
    } catch (const std::exception&) {
      std::fprintf(stderr, "quorvex-pack caption: %s: cannot read the file\n", file.c_str());
      status = 1;
      continue;
    }
    // A picture that cannot be decoded gets the blank picture's caption, as in the show.
    TPicture picture = ReadPicture(bytes, kCaptionDecodeSize);
    std::string caption = ExpandCaption(templ, picture.Facts, file, UnixToDateTime(st.st_mtime),
                                        picture.Facts.ExifDateTime);
    std::printf("%s\n", caption.c_str());
  }
  std::fflush(stdout);
  return status;
}
#else
int CmdCaption(const TArgs&) {
  std::fprintf(stderr, "quorvex-pack caption: built without the picture reader\n");
  return 1;
}
#endif

}  // namespace qv::pack
