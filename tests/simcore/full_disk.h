#pragma once
// A full disk under SQLite, for as long as one of these lives: every connection opened meanwhile goes
// through a file layer over the system's that, while `fill()` holds, refuses every write as the system
// does when no room is left (ENOSPC): a write or a grown file with SQLITE_FULL, the shared-memory file
// that a log needs with SQLITE_IOERR_SHMSIZE. `drain()` gives the room back.

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kavro::test {

class FullDisk {
 public:
  FullDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "kavro_full_disk";
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FullDisk::open;
    vfs_.xGetLastError = &FullDisk::lastError;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void fill() { full_ = true; }
  void drain() { full_ = false; }

 private:
  struct File {
    sqlite3_file base;
    FullDisk* disk;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static bool full(sqlite3_file* f) { return file(f)->disk->full_.load(); }
  static const sqlite3_io_methods* real(sqlite3_file* f) { return file(f)->real()->pMethods; }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* disk = static_cast<FullDisk*>(vfs->pAppData);
    File* wrapped = file(f);
    wrapped->disk = disk;
    std::memset(wrapped->real(), 0, std::size_t(disk->real_->szOsFile));
    const int rc = disk->real_->xOpen(disk->real_, name, wrapped->real(), flags, outFlags);
    f->pMethods = wrapped->real()->pMethods != nullptr ? &methods() : nullptr;
    return rc;
  }

  static int lastError(sqlite3_vfs* vfs, int size, char* text) {
    auto* disk = static_cast<FullDisk*>(vfs->pAppData);
    return disk->full_.load() ? ENOSPC : disk->real_->xGetLastError(disk->real_, size, text);
  }

  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods m = [] {
      sqlite3_io_methods out{};
      out.iVersion = 3;
      out.xClose = [](sqlite3_file* f) {
        const int rc = real(f)->xClose(file(f)->real());
        f->pMethods = nullptr;
        return rc;
      };
      out.xRead = [](sqlite3_file* f, void* into, int amount, sqlite3_int64 at) {
        return real(f)->xRead(file(f)->real(), into, amount, at);
      };
      out.xWrite = [](sqlite3_file* f, const void* from, int amount, sqlite3_int64 at) {
        if (full(f)) return SQLITE_FULL;
        return real(f)->xWrite(file(f)->real(), from, amount, at);
      };
      out.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        sqlite3_int64 now = 0;
        real(f)->xFileSize(file(f)->real(), &now);
        if (full(f) && size > now) return SQLITE_FULL;
        return real(f)->xTruncate(file(f)->real(), size);
      };
      out.xSync = [](sqlite3_file* f, int flags) { return real(f)->xSync(file(f)->real(), flags); };
      out.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->xFileSize(file(f)->real(), size); };
      out.xLock = [](sqlite3_file* f, int level) { return real(f)->xLock(file(f)->real(), level); };
      out.xUnlock = [](sqlite3_file* f, int level) { return real(f)->xUnlock(file(f)->real(), level); };
      out.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->xCheckReservedLock(file(f)->real(), out);
      };
      out.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        // Growing the file ahead of its writes needs room as much as a write does.
        if (full(f) && op == SQLITE_FCNTL_SIZE_HINT) return SQLITE_FULL;
        return real(f)->xFileControl(file(f)->real(), op, arg);
      };
      out.xSectorSize = [](sqlite3_file* f) { return real(f)->xSectorSize(file(f)->real()); };
      out.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->xDeviceCharacteristics(file(f)->real()); };
      out.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** into) {
        // The log's shared memory is a file of its own, grown a page at a time.
        if (full(f) && extend != 0) return SQLITE_IOERR_SHMSIZE;
        return real(f)->xShmMap(file(f)->real(), page, size, extend, into);
      };
      out.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->xShmLock(file(f)->real(), offset, n, flags);
      };
      out.xShmBarrier = [](sqlite3_file* f) { real(f)->xShmBarrier(file(f)->real()); };
      out.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->xShmUnmap(file(f)->real(), remove); };
      out.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int amount, void** into) {
        return real(f)->xFetch(file(f)->real(), at, amount, into);
      };
      out.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* page) {
        return real(f)->xUnfetch(file(f)->real(), at, page);
      };
      return out;
    }();
    return m;
  }

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_;
  std::atomic<bool> full_{false};
};

}  // namespace kavro::test
