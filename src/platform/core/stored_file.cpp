/*
 * Replaces and reads whole files through POSIX calls. A write goes to a sibling temporary file
 * that is renamed over the target only once its bytes are synced and closed, so the old contents
 * stay until the new ones are complete. StoredFile maps a name into the preferences folder, passes
 * the work to the two free functions, and calls SyncStoredFiles after a successful write.
 */
#include "platform/core/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/prefs.h"
#include "platform/core/storage_sync.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at offset
    // 4 with 6 left.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& pathText, const std::string& bytes, std::string& error) {
  const fs::path path(pathText);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    error = "cannot create " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  fs::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
  // The descriptor is closed even after a failed write, and testing ok keeps the earlier error
  // message from being overwritten.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = "cannot close " + tmp.string() + ": " + std::strerror(errno);
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot replace " + path.string() + ": " + std::strerror(errno);
  }
  if (!ok) {
    fs::remove(tmp, ec);
    return false;
  }
  // Make the rename itself durable.
  int dirFd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

std::string StoredFile::Path(const std::string& name) { return (fs::path(Prefs::Folder()) / name).string(); }

bool StoredFile::Exists(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(Path(name), ec);
}

FileRead ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // A missing folder on the way also gives ENOENT and so counts as Missing; other errors, such as
  // denied permission, are Failed.
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Checks the opened descriptor, not the path, so the file examined is the one read below.
  if (::fstat(fd, &st) != 0) return FileRead::Failed;
  if (!S_ISREG(st.st_mode)) return FileRead::NotRegular;
  if (st.st_size > 0 && static_cast<std::size_t>(st.st_size) > maxBytes) return FileRead::TooLarge;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return FileRead::Failed;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
    // The size from fstat can be out of date if the file grows during reading, so the limit is
    // tested again after each chunk.
    if (bytes.size() > maxBytes) {
      bytes.clear();
      return FileRead::TooLarge;
    }
  }
  return FileRead::Ok;
}

bool StoredFile::Read(const std::string& name, std::string& bytes) {
  return ReadRegularFile(Path(name), bytes) == FileRead::Ok;
}

bool StoredFile::Write(const std::string& name, const std::string& bytes, std::string& error) {
  if (!WriteFileAtomically(Path(name), bytes, error)) return false;
  SyncStoredFiles();
  return true;
}

}  // namespace engine
