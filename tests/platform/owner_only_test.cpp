// What the application keeps on the device is the owner's alone under a umask that would leave it
// readable by everyone: new folders and files, the ones an older build left open, and never a link's
// target or a folder that is not the application's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "harness/file_modes.h"
#include "platform/owner_only.h"

namespace kavro {
namespace {

using test::modeOf;
using test::setMode;

// Returns void because ASSERT_TRUE leaves the function with a bare return. A file that cannot be
// opened therefore ends this helper alone and the caller runs on, with the test already marked as
// failed. The bytes reach the disk when `file` closes at the end of the scope, so a caller can set
// the mode straight afterwards.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A file that cannot be opened gives a text of its own, so the failure cannot be mistaken for an
// empty file in a comparison.
QByteArray read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// One row of the table: what is set up, the call under test, the result it should return and the
// modes it should leave. Paths missing from `after` are not checked, so a row has to list a parent
// whose mode must stay.
struct ModeCase {
  const char* name;
  std::function<void(const QDir&)> before;  // what is there already
  std::function<bool(const QDir&)> make;
  bool made;
  QList<std::pair<const char*, mode_t>> after;  // relative paths and their modes ("." the test's folder)
};

class OwnerOnly : public testing::TestWithParam<ModeCase> {
 protected:
  // QTemporaryDir makes its folder private to the owner. Opening it to 0755 lets a row that lists
  // "." notice when the call has narrowed the surrounding folder too.
  void SetUp() override { ASSERT_TRUE(setMode(dir.path(), 0755)); }
  test::SharedUmask umask_;
  QTemporaryDir dir;
};

TEST_P(OwnerOnly, LeavesEachPathWithItsMode) {
  const QDir at(dir.path());
  // Rows with nothing to prepare hold an empty std::function, and calling one would throw.
  if (GetParam().before) GetParam().before(at);
  EXPECT_EQ(GetParam().make(at), GetParam().made);
  for (const auto& [path, mode] : GetParam().after) EXPECT_EQ(modeOf(at.filePath(QString::fromLatin1(path))), mode) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, OwnerOnly,
    testing::Values(
        ModeCase{"newFolderAndItsParents", {},
                 [](const QDir& at) { return makeOwnerOnlyFolder(at.filePath("Kavro/Kavro Cashier/crash")); }, true,
                 {{".", 0755}, {"Kavro", 0700}, {"Kavro/Kavro Cashier", 0700}, {"Kavro/Kavro Cashier/crash", 0700}}},
        ModeCase{"existingFolderNarrowedItsParentNot",
                 [](const QDir& at) {
                   // mkpath makes both levels at once. Their modes are then set outright, so the
                   // starting point does not depend on the umask.
                   ASSERT_TRUE(at.mkpath("Kavro/data"));
                   ASSERT_TRUE(setMode(at.filePath("Kavro"), 0755));
                   ASSERT_TRUE(setMode(at.filePath("Kavro/data"), 0775));
                 },
                 [](const QDir& at) { return makeOwnerOnlyFolder(at.filePath("Kavro/data")); }, true,
                 {{"Kavro", 0755}, {"Kavro/data", 0700}}},
        ModeCase{"newFile", {}, [](const QDir& at) { return makeOwnerOnlyFile(at.filePath("prefs.ini")); }, true,
                 {{"prefs.ini", 0600}}},
        ModeCase{"existingFileNarrowed",
                 [](const QDir& at) {
                   write(at.filePath("prefs.ini"), "[kavro]\ntheme=dark\n");
                   ASSERT_TRUE(setMode(at.filePath("prefs.ini"), 0664));
                 },
                 [](const QDir& at) { return makeOwnerOnlyFile(at.filePath("prefs.ini")); }, true,
                 {{"prefs.ini", 0600}}},
        ModeCase{"filesInAFolder",
                 [](const QDir& at) {
                   // The dot file is here because a plain QDir listing leaves hidden entries out,
                   // so it would keep 0644 if they were not asked for.
                   for (const char* name : {"a.json", ".hidden.json"}) {
                     write(at.filePath(name), "{}");
                     ASSERT_TRUE(setMode(at.filePath(name), 0644));
                   }
                 },
                 [](const QDir& at) {
                   // The row needs a bool, so it returns a fixed true; what proves the narrowing
                   // is the list of modes below.
                   narrowFilesIn(at.path());
                   return true;
                 },
                 true, {{".", 0755}, {"a.json", 0600}, {".hidden.json", 0600}}},
        ModeCase{"linkLeftAsItIs",
                 [](const QDir& at) {
                   write(at.filePath("elsewhere"), "x");
                   ASSERT_TRUE(setMode(at.filePath("elsewhere"), 0644));
                   // The first path is the target and the second the link. A chmod follows links,
                   // so narrowing prefs.ini by its name would turn the target's 0644 into 0600.
                   ASSERT_TRUE(QFile::link(at.filePath("elsewhere"), at.filePath("prefs.ini")));
                 },
                 [](const QDir& at) { return makeOwnerOnlyFile(at.filePath("prefs.ini")); }, false,
                 {{"elsewhere", 0644}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table looks at modes alone, so emptying or recreating the file would pass there; this test
// compares the bytes as well.
TEST(OwnerOnlyFile, AnExistingFileKeepsWhatItHolds) {
  const test::SharedUmask umask;
  QTemporaryDir dir;
  const QString path = dir.filePath("prefs.ini");
  write(path, "[kavro]\ntheme=dark\n");
  ASSERT_TRUE(makeOwnerOnlyFile(path));
  EXPECT_EQ(read(path), QByteArray("[kavro]\ntheme=dark\n"));
}

}  // namespace
}  // namespace kavro
