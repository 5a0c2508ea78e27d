#include "platform/file_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace movilex {

namespace {

// Old contents written in place are kept in memory until the new ones are on
// the disk; a file beyond this is not written in place.
constexpr uint64_t IN_PLACE_LIMIT = 64u << 20;
constexpr int LINK_HOPS = 40;

bool disk_full(int e) {
  return e == ENOSPC || e == EFBIG || e == EDQUOT;
}

// The file a name stands for: each symbolic link at its end followed to what
// it names, which need not exist yet.
std::filesystem::path follow_links(std::filesystem::path p, int* error) {
  for (int hop = 0; hop < LINK_HOPS; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string target(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0) {
      *error = errno;
      return {};
    }
    target.resize(std::size_t(n));
    const std::filesystem::path next(target);
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  *error = ELOOP;
  return {};
}

std::filesystem::path folder_of(const std::filesystem::path& p) {
  std::filesystem::path parent = p.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// A name for a temporary file that no one else is likely to be making now.
std::string temporary_name() {
  static std::atomic<uint32_t> counter{0};
  uint64_t value = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   (uint64_t(::getpid()) << 32) ^ (uint64_t(counter++) * 0x9E3779B97F4A7C15ull);
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".movilex-";
  for (int i = 0; i < 8; ++i, value /= 36) name += DIGITS[value % 36];
  return name;
}

}  // namespace

const char* host_call_name(HostCall call) {
  switch (call) {
    case HostCall::OPEN: return "open";
    case HostCall::WRITE: return "write";
    case HostCall::ALLOCATE: return "allocate";
    case HostCall::SYNC: return "sync";
    case HostCall::SYNC_FOLDER: return "sync folder";
    case HostCall::OWNER: return "owner";
    case HostCall::CLOSE: return "close";
    case HostCall::RENAME: return "rename";
    case HostCall::READ: return "read";
    case HostCall::TRUNCATE: return "truncate";
  }
  return "?";
}

int FileTransaction::call(HostCall what) const {
  return faults_ && faults_->fail ? faults_->fail(what) : 0;
}

std::unique_ptr<FileTransaction> FileTransaction::begin(const std::filesystem::path& path,
                                                        Mode mode, HostFaults* faults, int* error) {
  std::unique_ptr<FileTransaction> t(new FileTransaction);
  t->faults_ = faults;
  *error = 0;
  t->path_ = follow_links(path, error);
  if (*error) return nullptr;
  auto fail = [&](int e) {
    *error = e;
    t->done_ = true;
    t->close_descriptor();
    return nullptr;
  };

  struct stat st {};
  if (::stat(t->path_.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(errno);
    if (int e = t->call(HostCall::OPEN)) return fail(e);
    t->fd_ = ::open(t->path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (t->fd_ < 0) return fail(errno);
    t->kind_ = Kind::NEW;
    return t;
  }
  if (mode == Mode::NEW) return fail(EEXIST);
  // A pipe, a terminal or a device would hang the machine or hand it keys.
  if (!S_ISREG(st.st_mode)) return fail(EACCES);

  if (int e = t->call(HostCall::OPEN)) return fail(e);
  const int access = mode == Mode::APPEND ? O_WRONLY | O_APPEND : O_RDWR;
  t->fd_ = ::open(t->path_.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (t->fd_ < 0 && errno == EACCES && mode == Mode::CREATE)
    t->fd_ = ::open(t->path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (t->fd_ < 0) return fail(errno);
  const bool readable = (::fcntl(t->fd_, F_GETFL) & O_ACCMODE) == O_RDWR;
  // What was opened is what was looked at, not something put there since.
  if (::fstat(t->fd_, &st) != 0 || !S_ISREG(st.st_mode)) return fail(EACCES);
  ::fcntl(t->fd_, F_SETFL, ::fcntl(t->fd_, F_GETFL) & ~O_NONBLOCK);

  if (mode == Mode::APPEND) {
    t->kind_ = Kind::APPEND;
    t->old_length_ = uint64_t(st.st_size);
    return t;
  }

  t->mode_ = st.st_mode & 07777;
  t->owner_ = st.st_uid;
  t->group_ = st.st_gid;
  // A new file put in the place of one with other names would leave those
  // names with the old contents.
  if (st.st_nlink <= 1) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = folder_of(t->path_) / temporary_name();
      int fd = -1;
      if (int e = t->call(HostCall::OPEN)) {
        errno = e;
      } else {
        fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
      }
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) break;  // no room or no right to make one: written in place
      ::close(t->fd_);
      t->fd_ = fd;
      t->temporary_ = candidate;
      t->kind_ = Kind::REPLACE;
      return t;
    }
  }
  // In place the old contents must be read back first, to be restored.
  if (!readable) return fail(EACCES);
  t->kind_ = Kind::IN_PLACE;
  return t;
}

FileTransaction::~FileTransaction() {
  abandon();
}

void FileTransaction::close_descriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

long FileTransaction::host_write(int fd, const uint8_t* data, std::size_t count, int64_t offset,
                                 int* error) {
  std::size_t wanted = count;
  // Written in place, the space was reserved before.
  const bool charged = faults_ && faults_->space_left && offset < 0;
  if (charged) wanted = std::size_t(std::min<uint64_t>(wanted, *faults_->space_left));
  std::size_t done = 0;
  while (done < wanted) {
    ssize_t n;
    if (int e = call(HostCall::WRITE)) {
      errno = e;
      n = -1;
    } else if (offset < 0) {
      n = ::write(fd, data + done, wanted - done);
    } else {
      n = ::pwrite(fd, data + done, wanted - done, off_t(offset + int64_t(done)));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && disk_full(errno)) break;
    if (n < 0) {
      *error = errno;
      if (charged) *faults_->space_left -= done;
      return -1;
    }
    done += std::size_t(n);
  }
  if (charged) *faults_->space_left -= done;
  return long(done);
}

long FileTransaction::write(const uint8_t* data, std::size_t count, int* error) {
  if (done_ || fd_ < 0) {
    *error = EBADF;
    return -1;
  }
  if (kind_ == Kind::IN_PLACE) {
    staged_.append(reinterpret_cast<const char*>(data), count);
    return long(count);
  }
  return host_write(fd_, data, count, -1, error);
}

namespace {

int sync_descriptor(int fd) {
  // A file system that keeps nothing to flush says so with EINVAL.
  if (::fsync(fd) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace

int FileTransaction::sync_folder(const std::filesystem::path& of) const {
  if (int e = call(HostCall::SYNC_FOLDER)) return e;
  const int dir = ::open(folder_of(of).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  const int e = sync_descriptor(dir);
  ::close(dir);
  return e;
}

int FileTransaction::commit() {
  if (done_) return fd_ < 0 ? EBADF : 0;
  done_ = true;
  auto sync = [&] {
    if (int e = call(HostCall::SYNC)) return e;
    return sync_descriptor(fd_);
  };
  auto close_checked = [&] {
    int e = call(HostCall::CLOSE);
    if (::close(fd_) != 0 && e == 0 && errno != EINTR) e = errno;
    fd_ = -1;
    return e;
  };

  switch (kind_) {
    case Kind::NEW: {
      int e = sync();
      if (e) {
        close_descriptor();
      } else {
        e = close_checked();
      }
      if (!e) e = sync_folder(path_);
      if (e) ::unlink(path_.c_str());
      return e;
    }
    case Kind::REPLACE: {
      int e = sync();
      if (!e) e = call(HostCall::OWNER);
      if (!e) {
        // The owner only where the process may set it, the group where it
        // may; the mode last, as a change of owner may clear its set-id bits.
        if (::fchown(fd_, owner_, group_) != 0) {
          const int ignored = ::fchown(fd_, uid_t(-1), group_);
          (void)ignored;
        }
        if (::fchmod(fd_, mode_t(mode_)) != 0) e = errno;
      }
      if (e) {
        close_descriptor();
      } else {
        e = close_checked();
      }
      if (!e) e = call(HostCall::RENAME);
      if (!e && ::rename(temporary_.c_str(), path_.c_str()) != 0) e = errno;
      if (e) {
        ::unlink(temporary_.c_str());
        return e;
      }
      return sync_folder(path_);
    }
    case Kind::APPEND: {
      if (int e = sync()) {
        done_ = false;
        abandon();
        return e;
      }
      if (int e = close_checked()) {
        // Closed already: opened once more to be cut back.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
          if (::ftruncate(fd, off_t(old_length_)) == 0) sync_descriptor(fd);
          ::close(fd);
        }
        return e;
      }
      return 0;
    }
    case Kind::IN_PLACE: return commit_in_place();
  }
  return EINVAL;
}

int FileTransaction::commit_in_place() {
  // The old contents, to be written back should the new ones fail.
  std::string old;
  int e = call(HostCall::READ);
  for (uint8_t buffer[65536]; !e;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, off_t(old.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) e = errno;
    if (n <= 0) break;
    old.append(reinterpret_cast<const char*>(buffer), std::size_t(n));
    if (old.size() > IN_PLACE_LIMIT) e = EFBIG;
  }
  if (e) {
    close_descriptor();
    return e;
  }

  const uint64_t length = staged_.size();
  if (length > old.size()) {
    // The room for the new contents first, so that a full disk is found
    // before any old byte is written over.
    const uint64_t growth = length - old.size();
    e = call(HostCall::ALLOCATE);
    if (!e && faults_ && faults_->space_left) {
      if (*faults_->space_left < growth) {
        e = ENOSPC;
      } else {
        *faults_->space_left -= growth;
      }
    }
    if (!e) e = ::posix_fallocate(fd_, 0, off_t(length));
    // A file system that cannot reserve space leaves it to the writing.
    if (e == EOPNOTSUPP || e == EINVAL) e = 0;
    if (e) {
      const int ignored = ::ftruncate(fd_, off_t(old.size()));
      (void)ignored;
      close_descriptor();
      return e;
    }
  }

  const long written =
      host_write(fd_, reinterpret_cast<const uint8_t*>(staged_.data()), staged_.size(), 0, &e);
  if (!e && uint64_t(written) != length) e = ENOSPC;
  if (!e) e = call(HostCall::TRUNCATE);
  if (!e && ::ftruncate(fd_, off_t(length)) != 0) e = errno;
  if (!e) e = call(HostCall::SYNC);
  if (!e) e = sync_descriptor(fd_);
  if (e) {
    restore_in_place(old);
    close_descriptor();
    return e;
  }
  int closed = call(HostCall::CLOSE);
  if (::close(fd_) != 0 && closed == 0 && errno != EINTR) closed = errno;
  fd_ = -1;
  if (closed) {
    // Closed already: opened once more to be put back.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd_ >= 0) restore_in_place(old);
    close_descriptor();
  }
  return closed;
}

void FileTransaction::restore_in_place(const std::string& old) {
  // Written back and read again until they are what they were.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int e = 0;
    const long n = host_write(fd_, reinterpret_cast<const uint8_t*>(old.data()), old.size(), 0, &e);
    if (e || uint64_t(n) != old.size()) continue;
    if (::ftruncate(fd_, off_t(old.size())) != 0) continue;
    sync_descriptor(fd_);
    std::string check(old.size(), '\0');
    std::size_t got = 0;
    while (got < check.size()) {
      const ssize_t r = ::pread(fd_, check.data() + got, check.size() - got, off_t(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += std::size_t(r);
    }
    if (got == old.size() && check == old) return;
  }
}

void FileTransaction::abandon() {
  if (done_) return;
  done_ = true;
  switch (kind_) {
    case Kind::NEW:
      close_descriptor();
      ::unlink(path_.c_str());
      break;
    case Kind::REPLACE:
      close_descriptor();
      ::unlink(temporary_.c_str());
      break;
    case Kind::APPEND:
      if (call(HostCall::TRUNCATE) == 0 && ::ftruncate(fd_, off_t(old_length_)) == 0) {
        sync_descriptor(fd_);
      }
      close_descriptor();
      break;
    case Kind::IN_PLACE: close_descriptor(); break;
  }
}

}  // namespace movilex
