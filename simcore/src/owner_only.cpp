#include "owner_only.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace simcore::ownerOnly {

namespace {

// Keeps the owner's bits, drops the group's and everyone else's.
bool narrowOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if ((st.st_mode & 077) == 0) return true;
  return ::fchmod(fd, st.st_mode & 0700) == 0;
}

}  // namespace

bool file(const QString& path) {
  // O_RDONLY still creates: a file the process may only read is narrowed all the same.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool narrowed = narrowOpen(fd);
  ::close(fd);
  return narrowed;
}

bool folder(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
  const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool narrowed = narrowOpen(fd);
  ::close(fd);
  return narrowed;
}

void narrow(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  narrowOpen(fd);
  ::close(fd);
}

}  // namespace simcore::ownerOnly
