#pragma once
// What other accounts on the machine may do with a file: its permission bits, and a umask that leaves
// new files readable by everyone (the common default) for as long as a test needs it.

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace kavro::test {

// The permission bits of a file or folder (a symbolic link's own), or -1 when there is none.
inline mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

inline bool setMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

class SharedUmask {
 public:
  SharedUmask() : saved_(::umask(022)) {}
  ~SharedUmask() { ::umask(saved_); }
  SharedUmask(const SharedUmask&) = delete;
  SharedUmask& operator=(const SharedUmask&) = delete;

 private:
  mode_t saved_;
};

}  // namespace kavro::test
