// The faces in real photos, as the builder finds them: in the upright picture (the
// orientation tag honoured), none in pictures without people, none without the models.
#include "tools/picture_faces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/file_util.h"
#include "faces/face_finder.h"
#include "support/db_fixture.h"
#include "support/show_fixture.h"

namespace qv::pack {
namespace {

const std::string kPictures = std::string(QV_TEST_DATA) + "/pictures/";

TEST(PictureFaces, FacesAreFoundWhereThePeopleAreAndNowhereElse) {
  if (!FaceFinderBuilt()) GTEST_SKIP() << "built without OpenCV";
  struct Case {
    const char* file;
    std::optional<TMotionRect> around;  // a part of the upright picture the focus lies in
    std::optional<TMotionRect> face;    // a part of a face the focus must hold
  } cases[] = {
      // Stored on its side (orientation 6): upright, a man's head at the top left, seen
      // from the side (the profile model).
      {"samsung_gt-i9000_orient6.jpg", TMotionRect{0.0, 0.0, 0.6, 0.55},
       TMotionRect{0.25, 0.2, 0.1, 0.1}},
      // Three small faces side by side in the middle: the groom, the bride, the best man.
      {"canon_digital_ixus_19values.jpg", TMotionRect{0.33, 0.33, 0.33, 0.33},
       TMotionRect{0.41, 0.43, 0.15, 0.08}},
      // No one in the picture: devices on a table, a garden with a swing.
      {"canon_eos_5d_mark_iii_22mp.jpg", std::nullopt, std::nullopt},
      {"trust_powercam_comment_nul.jpg", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<TMotionRect> f = FaceFocusOf(ReadWholeFile(kPictures + c.file));
    ASSERT_EQ(f.has_value(), c.around.has_value());
    if (!f) continue;
    EXPECT_GE(f->X, c.around->X);
    EXPECT_GE(f->Y, c.around->Y);
    EXPECT_LE(f->X + f->W, c.around->X + c.around->W);
    EXPECT_LE(f->Y + f->H, c.around->Y + c.around->H);
    EXPECT_LE(f->X, c.face->X);
    EXPECT_LE(f->Y, c.face->Y);
    EXPECT_GE(f->X + f->W, c.face->X + c.face->W);
    EXPECT_GE(f->Y + f->H, c.face->Y + c.face->H);
  }
}

TEST(PictureFaces, WithoutTheModelsNoFacesAreFound) {
  const TBytes photo = ReadWholeFile(kPictures + "samsung_gt-i9000_orient6.jpg");
  test::TTempDir dir;
  const std::string damaged = dir.File("damaged");
  std::filesystem::create_directories(damaged);
  for (const char* model : {"haarcascade_frontalface_default.xml", "haarcascade_profileface.xml"})
    test::WriteFileBytes(damaged + "/" + model, test::Bytes("<opencv_storage><cascade>"));
  const char* was = std::getenv("QV_FACE_MODELS");
  const std::string saved = was ? was : "";
  for (const std::string& folder : {dir.File("missing"), damaged}) {
    ::setenv("QV_FACE_MODELS", folder.c_str(), 1);
    EXPECT_EQ(FaceFocusOf(photo), std::nullopt) << folder;
  }
  if (was)
    ::setenv("QV_FACE_MODELS", saved.c_str(), 1);
  else
    ::unsetenv("QV_FACE_MODELS");
}

}  // namespace
}  // namespace qv::pack
