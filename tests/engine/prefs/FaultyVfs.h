#pragma once
// An SQLite VFS over the default one that fails on request: writes with "disk full", reads with
// an I/O error, opens the main database file read-only, or cannot make the shared-memory index
// (a folder or file system that takes no new files, a full disk); it can also run another
// writer's commit at the moment a connection asks for the write lock. Registered as "dg-faulty".
#include <sqlite3.h>

#include <cstring>
#include <functional>

namespace faulty {

struct Faults {
  bool full = false;       ///< every write fails with SQLITE_FULL
  bool readError = false;  ///< every read fails with SQLITE_IOERR_READ
  bool readOnly = false;   ///< the main database opens read-only
  int shmError = 0;        ///< when not 0, mapping the shared-memory index fails with it
  /// Runs once, the moment a connection asks for the write lock, before it gets it (another
  /// process committing while this one waits on the lock).
  std::function<void()> beforeWriteLock;
};
inline Faults faults;

// base must stay the first member: SQLite passes a sqlite3_file*, and real() casts that same
// address back to File. The inner file lives in the same allocation, so nothing here frees it.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
};
inline sqlite3_file* real(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->real;
}

inline int xClose(sqlite3_file* f) {
  return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
}
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  if (faults.readError) return SQLITE_IOERR_READ;
  return real(f)->pMethods->xRead(real(f), p, n, off);
}
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  if (faults.full) return SQLITE_FULL;
  return real(f)->pMethods->xWrite(real(f), p, n, off);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (faults.full) return SQLITE_FULL;
  return real(f)->pMethods->xTruncate(real(f), size);
}
inline int xSync(sqlite3_file* f, int flags) {
  return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return real(f)->pMethods->xFileSize(real(f), size);
}
inline int xLock(sqlite3_file* f, int l) {
  return real(f)->pMethods->xLock(real(f), l);
}
inline int xUnlock(sqlite3_file* f, int l) {
  return real(f)->pMethods->xUnlock(real(f), l);
}
inline int xCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
inline int xFileControl(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int xSectorSize(sqlite3_file* f) {
  return real(f)->pMethods->xSectorSize(real(f));
}
inline int xDeviceCharacteristics(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
inline int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  if (faults.shmError) return faults.shmError;
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  // Offset 0 is the write-ahead log's write lock.
  if (offset == 0 && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) &&
      faults.beforeWriteLock) {
    const std::function<void()> run = std::move(faults.beforeWriteLock);
    faults.beforeWriteLock = nullptr;
    run();
  }
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) {
  real(f)->pMethods->xShmBarrier(real(f));
}
inline int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
inline int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  *out = nullptr;  // no memory mapping: every read goes through xRead
  (void)f, (void)off, (void)n;
  return SQLITE_OK;
}
inline int xUnfetch(sqlite3_file*, sqlite3_int64, void*) {
  return SQLITE_OK;
}

// The 3 is the method table version, which tells SQLite that the shared-memory and fetch entries
// are present. The shared-memory ones forward without a check, so the default VFS must provide
// them too.
inline const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

inline sqlite3_vfs* base() {
  static sqlite3_vfs* b = sqlite3_vfs_find(nullptr);
  return b;
}

inline int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // SQLite allocates szOsFile bytes per file, and install() sets that to sizeof(File) plus the
  // inner size, so the space after the File is exactly the inner file's.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Zeroed so that pMethods reads as null if the inner open fails before setting it.
  std::memset(file->real, 0, static_cast<size_t>(base()->szOsFile));
  // Only the main database is downgraded; journals and temporary files keep their flags.
  if (faults.readOnly && (flags & SQLITE_OPEN_MAIN_DB))
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  const int rc = base()->xOpen(base(), name, file->real, flags, outFlags);
  // SQLite calls xClose even after a failed open if pMethods is set, so this mirrors whether the
  // inner file has anything to close.
  file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

/// Registers the VFS once; returns its name.
inline const char* install() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v = *base();
    v.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
    v.zName = "dg-faulty";
    v.pNext = nullptr;
    v.xOpen = xOpen;
    return v;
  }();
  // The 0 keeps the default VFS as the default: only connections that ask for this one by name see
  // the faults.
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  return registered ? vfs.zName : nullptr;
}

}  // namespace faulty
