// Stored-file digests: a byte flipped inside a stored picture is named by verify and
// extract (which still writes the file) in every stored form; undamaged shows pass; a
// show without digests verifies as before, with a notice.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/package_check.h"
#include "base/byte_order.h"
#include "base/file_util.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "support/show_fixture.h"
#include "tools/pack_open.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
const std::string kData = QV_TEST_DATA;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Flips one byte in the middle of the stored bytes of the first record of "Images",
// found through the table directory, the record tab and the record's blob descriptor.
void DamageFirstImage(const std::string& show) {
  TBytes file = ReadWholeFile(show);
  const int32_t offset = PackageStartOffset(show);
  ASSERT_GT(offset, 0);
  const uint8_t* db = file.data() + offset;
  const int32_t header = LoadLE32(db + 2789 + 8 + 4 * 1);  // "Images" is table 1
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(db + header)), "Images");
  const int32_t recordTab = LoadLE32(db + header + 33);
  const int32_t record = LoadLE32(db + recordTab + 4);  // item 0: the record block
  // "filename" (255 + 1), "filedatetime" (8), "exifdatetime" (8), then "imagedata".
  const uint8_t* descriptor = db + record + 256 + 8 + 8;
  const int32_t blob = LoadLE32(descriptor);
  const int32_t stored = LoadLE32(descriptor + 4);
  ASSERT_GT(stored, 100);
  file[size_t(offset + blob + stored / 2)] ^= 0x5A;
  test::WriteFileBytes(show, file);
}

TEST(Digests, DamagedPictureIsNamedInEveryStoredForm) {
  const struct {
    const char* Form;
    std::vector<std::string> Args;
  } forms[] = {
      {"plain", {}},
      {"compressed", {"--compress"}},
      {"encrypted", {"--password", "pw", "--cipher", "Twofish", "--mode", "1"}},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.Form);
    test::TTempDir dir;
    const std::string in = dir.File("in");
    fs::create_directories(in);
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/a.jpg");
    fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png", in + "/b.png");
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/c.mp3");
    test::WriteFileBytes(dir.File("player"), TBytes(2000, 0x90));
    const std::string show = dir.File("show");
    std::vector<std::string> build{"build",         "--out", show, "--player", dir.File("player"),
                                   "--strip-paths", in};
    build.insert(build.end(), f.Args.begin(), f.Args.end());
    auto b = test::RunPack(build);
    ASSERT_EQ(b.Status, 0) << b.Err;
    std::vector<std::string> pw;
    if (!f.Args.empty() && f.Args[0] == "--password") pw = {"--password", "pw"};
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.end(), pw.begin(), pw.end());
      return test::RunPack(args);
    };

    // Undamaged: everything checks out.
    auto info = run({"info", show});
    EXPECT_TRUE(Has(info.Out, "digests:     SHA-256")) << info.Out;
    auto v = run({"verify", show});
    EXPECT_EQ(v.Status, 0) << v.Out;
    fs::create_directories(dir.File("good"));
    auto x = run({"extract", show, dir.File("good")});
    EXPECT_EQ(x.Status, 0) << x.Err;
    EXPECT_EQ(ReadWholeFile(dir.File("good/a.jpg")), ReadWholeFile(in + "/a.jpg"));

    DamageFirstImage(show);
    v = run({"verify", show});
    EXPECT_EQ(v.Status, 1);
    EXPECT_TRUE(Has(v.Out, "Images: record 0 (a.jpg): the stored file")) << v.Out;
    fs::create_directories(dir.File("bad"));
    x = run({"extract", show, dir.File("bad")});
    EXPECT_EQ(x.Status, 1);
    EXPECT_TRUE(Has(x.Err, "a.jpg")) << x.Err;
    if (f.Args.empty() || pw.size()) {
      // Plain and encrypted bytes still decode: the damaged file is written as stored,
      // and the files after it too.
      EXPECT_TRUE(Has(x.Err, "does not match its digest")) << x.Err;
      TBytes written = ReadWholeFile(dir.File("bad/a.jpg"));
      EXPECT_EQ(written.size(), fs::file_size(in + "/a.jpg"));
      EXPECT_NE(written, ReadWholeFile(in + "/a.jpg"));
      EXPECT_EQ(ReadWholeFile(dir.File("bad/c.mp3")), ReadWholeFile(in + "/c.mp3"));
    }
  }
}

TEST(Digests, ShowWithoutThemVerifiesWithANotice) {
  test::TTempDir dir;
  test::TShowSpec showSpec;
  showSpec.Images = {{"one.jpg", 0, test::Bytes("picture bytes")}};
  showSpec.Musics = {{"two.mp3", 0, test::Bytes("track bytes")}};
  const std::string show = dir.File("show");
  test::WriteShow(show, showSpec);
  auto v = test::RunPack({"verify", show});
  EXPECT_EQ(v.Status, 0) << v.Out;
  EXPECT_TRUE(Has(v.Out, "cannot be checked")) << v.Out;
  EXPECT_TRUE(Has(v.Out, ": OK")) << v.Out;
  auto info = test::RunPack({"info", show});
  EXPECT_TRUE(Has(info.Out, "digests:     none")) << info.Out;
  auto x = test::RunPack({"extract", show, dir.Path()});
  EXPECT_EQ(x.Status, 0) << x.Err;
}

}  // namespace
}  // namespace qv
