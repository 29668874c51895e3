// Pictures read from the core's media folder: decoded at the shown width, and every file that is
// missing, damaged, too large or outside the folder is no picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <functional>

#include "platform/local_image.h"

namespace kavro {
namespace {

// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test runs on with
// the failure recorded. The file closes when the function ends, which puts the bytes on disk
// before the caller reads them.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// QImage::save picks the format from the file suffix, so the path needs one Qt can write.
void writePicture(const QString& path, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(path));
}

// The media folder is state shared through static calls, so each test sets it to a fresh temporary
// folder and clears it afterwards.
class LocalImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(media.isValid() && outside.isValid());
    LocalImages::setMediaFolder(media.path());
    // The pixmap cache is application-wide; emptying it keeps a picture from an earlier test from
    // answering a read.
    QPixmapCache::clear();
    writePicture(media.filePath(QStringLiteral("latte.png")), {400, 200});
  }
  void TearDown() override { LocalImages::setMediaFolder(QString()); }

  QTemporaryDir media;
  QTemporaryDir outside;
};

TEST_F(LocalImagesTest, DecodesAtTheShownWidthTimesThePixelRatioNeverTheFiles) {
  const QString path = media.filePath(QStringLiteral("latte.png"));
  // 100 wide at ratio 2 makes 200 device pixels, so the 400x200 file comes out as 200x100.
  const std::optional<QPixmap> small = LocalImages::read(path, 100, 2);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->size(), QSize(200, 100)) << "aspect kept";
  EXPECT_EQ(small->devicePixelRatio(), 2);

  const std::optional<QPixmap> wide = LocalImages::read(path, 150.4, 1);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->width(), 150);
  // Again at the first width: from the cache, the same picture.
  const std::optional<QPixmap> again = LocalImages::read(path, 100, 2);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->size(), QSize(200, 100));
  // Separately decoded pixmaps have different cache keys, so equal keys show sharing where equal
  // sizes would not.
  EXPECT_EQ(again->cacheKey(), small->cacheKey());
}

TEST_F(LocalImagesTest, ARelativePathIsTakenInsideTheFolder) {
  // QImage::save creates no folders, so the subfolder has to exist first.
  ASSERT_TRUE(QDir(media.path()).mkpath(QStringLiteral("media")));
  writePicture(media.filePath(QStringLiteral("media/croissant.png")), {80, 80});
  const std::optional<QPixmap> picture = LocalImages::read(QStringLiteral("media/croissant.png"), 40, 1);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->size(), QSize(40, 40));
}

// The path comes from a function because the temporary folders exist only once a test is running,
// not when the cases are registered.
struct Refused {
  const char* label;
  // Prepares the case in the media and outside folders and gives the path to read.
  std::function<QString(const QTemporaryDir& media, const QTemporaryDir& outside)> path;
};

class RefusedPicture : public LocalImagesTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedPicture, IsNoPicture) {
  const QString path = GetParam().path(media, outside);
  EXPECT_FALSE(LocalImages::read(path, 100, 1).has_value());
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPicture,
    ::testing::Values(
        Refused{"missing", [](const auto& media, const auto&) { return media.filePath(QStringLiteral("gone.png")); }},
        Refused{"corrupt",
                [](const auto& media, const auto&) {
                  const QString path = media.filePath(QStringLiteral("broken.png"));
                  // The bytes open with the genuine PNG signature, so a look at the header alone
                  // would take this for a picture.
                  writeBytes(path, QByteArray("\x89PNG\r\n\x1a\nnot really a picture"));
                  return path;
                }},
        Refused{"empty",
                [](const auto& media, const auto&) {
                  const QString path = media.filePath(QStringLiteral("empty.png"));
                  writeBytes(path, QByteArray());
                  return path;
                }},
        Refused{"above_the_size_cap",
                [](const auto& media, const auto&) {
                  // A real picture padded past the cap: refused before decoding.
                  const QString path = media.filePath(QStringLiteral("huge.png"));
                  writePicture(path, {10, 10});
                  QFile file(path);
                  // One byte over the cap is the smallest size to refuse. EXPECT is used since
                  // ASSERT cannot return from a function that yields a value.
                  EXPECT_TRUE(file.resize(LocalImages::kMaxFileBytes + 1));
                  return path;
                }},
        Refused{"outside_the_folder",
                [](const auto&, const auto& outside) {
                  const QString path = outside.filePath(QStringLiteral("elsewhere.png"));
                  writePicture(path, {10, 10});
                  return path;
                }},
        Refused{"dot_dot_out_of_the_folder",
                [](const auto& media, const auto& outside) {
                  writePicture(outside.filePath(QStringLiteral("elsewhere.png")), {10, 10});
                  // Both folders share the system's temporary folder as parent. With media at
                  // /tmp/a and outside at /tmp/b the path is /tmp/a/../b/elsewhere.png, which
                  // begins with the media folder's path yet leads out of it.
                  return media.filePath(QStringLiteral("../") + QDir(outside.path()).dirName() +
                                        QStringLiteral("/elsewhere.png"));
                }},
        Refused{"link_leading_out",
                [](const auto& media, const auto& outside) {
                  const QString target = outside.filePath(QStringLiteral("elsewhere.png"));
                  writePicture(target, {10, 10});
                  const QString link = media.filePath(QStringLiteral("inside.png"));
                  // The link's own path lies inside the folder; only its target is outside.
                  EXPECT_TRUE(QFile::link(target, link));
                  return link;
                }},
        Refused{"a_folder", [](const auto& media, const auto&) { return media.path(); }},
        Refused{"blank_path", [](const auto&, const auto&) { return QString(); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LocalImagesTest, NothingIsReadWithoutAMediaFolderOrAWidth) {
  const QString path = media.filePath(QStringLiteral("latte.png"));
  EXPECT_FALSE(LocalImages::read(path, 0, 1).has_value());
  // The file still exists and the width is now valid, so only the unset folder can cause this
  // refusal.
  LocalImages::setMediaFolder(QString());
  EXPECT_FALSE(LocalImages::read(path, 100, 1).has_value());
}

}  // namespace
}  // namespace kavro
