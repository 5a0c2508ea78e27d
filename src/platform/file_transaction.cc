#include "platform/file_transaction.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace movilex {

namespace {

// Old contents are copied into a new version, or kept in memory while a file
// is written in place, up to this; a larger file is added to in place and is
// not written anew.
constexpr uint64_t COPY_LIMIT = 64u << 20;
constexpr int LINK_HOPS = 40;
// Another writer of the same file is waited for this long.
constexpr std::chrono::milliseconds LOCK_PATIENCE{10000};
constexpr std::size_t PIECE = 65536;

std::filesystem::path folder_of(const std::filesystem::path& p) {
  std::filesystem::path parent = p.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// The file a name stands for: each symbolic link at its end followed to what
// it names, which need not exist yet. A link that cannot be looked at is an
// error, never taken for a missing file, so that it is not replaced.
std::filesystem::path follow_links(HostFiles& files, std::filesystem::path p, int* error) {
  for (int hop = 0; hop < LINK_HOPS; ++hop) {
    struct stat st {};
    const int e = files.link_status(p, &st);
    if (e == ENOENT) return p;
    if (e) {
      *error = e;
      return {};
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::string target;
    if (int r = files.read_link(p, &target)) {
      *error = r;
      return {};
    }
    const std::filesystem::path next(target);
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  *error = ELOOP;
  return {};
}

// ".movilex-PID-..." gives PID, 0 for any other name.
pid_t temporary_owner(const std::string& name) {
  const std::string prefix = FileTransaction::TEMPORARY_PREFIX;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  pid_t pid = 0;
  std::size_t i = prefix.size();
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000; ++i)
    pid = pid * 10 + (name[i] - '0');
  return i < name.size() && name[i] == '-' ? pid : 0;
}

// Temporary files of processes that are gone, and that no one holds locked,
// were left by a kill: they are removed.
void remove_stale_temporaries(HostFiles& files, const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (files.list_folder(folder, &names)) return;
  for (const std::string& name : names) {
    const pid_t owner = temporary_owner(name);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::filesystem::path path = folder / name;
    int fd = -1;
    if (files.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0, &fd)) continue;
    struct stat st {};
    if (files.status(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        files.lock(fd, std::chrono::milliseconds(0)) == 0)
      files.unlink(path);
    files.close(fd);
  }
}

std::string temporary_name() {
  static std::atomic<uint32_t> counter{0};
  static std::mt19937_64 random(std::random_device{}());
  uint64_t value = random() ^ (uint64_t(counter++) * 0x9E3779B97F4A7C15ull);
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = FileTransaction::TEMPORARY_PREFIX + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 8; ++i, value /= 36) name += DIGITS[value % 36];
  return name;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::unique_ptr<FileTransaction> FileTransaction::begin(HostFiles& files,
                                                        const std::filesystem::path& path,
                                                        Mode mode, int* error) {
  std::unique_ptr<FileTransaction> t(new FileTransaction(files));
  t->mode_ = mode;
  *error = 0;
  t->path_ = follow_links(files, path, error);
  if (*error) return nullptr;
  auto fail = [&](int e) {
    *error = e;
    t->abandon();
    return nullptr;
  };
  remove_stale_temporaries(files, folder_of(t->path_));

  int e = t->open_target();
  if (e == ENOENT) {
    // A new file: its mode as the folder and the process give new files.
    t->kind_ = Kind::NEW;
    if (int made = t->make_temporary(0666)) return fail(made);
    return t;
  }
  if (e) return fail(e);

  // A new file put in the place of one with other names would leave those
  // names with the old contents.
  const bool copyable = t->old_.st_nlink <= 1 && uint64_t(t->old_.st_size) <= COPY_LIMIT &&
                        (mode == Mode::CREATE || t->readable_);
  if (copyable && t->make_temporary(0600) == 0 && t->copy_attributes() == 0 &&
      (mode == Mode::CREATE || t->copy_old_contents() == 0)) {
    t->kind_ = Kind::REPLACE;
    return t;
  }
  t->drop_temporary();
  if (mode == Mode::APPEND) {
    t->kind_ = Kind::APPEND_IN_PLACE;
    t->old_length_ = uint64_t(t->old_.st_size);
    return t;
  }
  // In place the old contents must be read first, to be kept.
  if (!t->readable_) return fail(EACCES);
  t->kind_ = Kind::IN_PLACE;
  return t;
}

// Opens the real file and locks it; ENOENT when there is none. The file
// locked is the one the name stands for once the lock is held: another
// writer may have renamed a new version over it while this one waited.
int FileTransaction::open_target() {
  // Patience is counted over the whole wait, not per attempt: a writer that
  // keeps finding the file replaced by a busier one waits its turn rather
  // than giving up after a number of rounds.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + LOCK_PATIENCE;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return EWOULDBLOCK;
    struct stat st {};
    if (int e = files_.status(path_, &st)) return e;
    // A pipe, a terminal or a device would hang the machine or hand it keys.
    if (!S_ISREG(st.st_mode)) return EACCES;
    // Opened without waiting, so that a pipe put there meanwhile cannot hang.
    const int flags = O_NOCTTY | O_NONBLOCK;
    int e = files_.open(path_, O_RDWR | flags, 0, &target_);
    readable_ = e == 0;
    if (e == EACCES) e = files_.open(path_, O_WRONLY | flags, 0, &target_);
    if (e) return e;
    // What was opened is what was looked at, not something put there since.
    if ((e = files_.status(target_, &old_)) == 0 && !S_ISREG(old_.st_mode)) e = EACCES;
    if (!e) e = files_.lock(target_, left);
    struct stat now {};
    if (!e) e = files_.status(target_, &old_);
    const int named = e ? e : files_.status(path_, &now);
    if (!e && named == 0 && same_file(now, old_)) return 0;
    close_target();
    if (e) return e;
    if (named && named != ENOENT) return named;
    // Replaced or removed while this one waited: looked at anew.
  }
}

int FileTransaction::make_temporary(mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = folder_of(path_) / temporary_name();
    int e = files_.open(candidate, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, mode, &temporary_fd_);
    if (e == EEXIST) continue;
    if (e) return e;
    temporary_ = candidate;
    written_ = 0;
    // Held until the end, so that no other run takes it for a stale one.
    if ((e = files_.lock(temporary_fd_, std::chrono::milliseconds(0)))) drop_temporary();
    return e;
  }
  return EEXIST;
}

// Owner, group, mode and every extended attribute (the access ACL is one)
// of the old file onto the new version. A file that would change hands (a
// file of another user's that this one may write) is not given a new
// version at all.
int FileTransaction::copy_attributes() {
  struct stat made {};
  if (int e = files_.status(temporary_fd_, &made)) return e;
  if (made.st_uid != old_.st_uid || made.st_gid != old_.st_gid) {
    if (int e = files_.set_owner(temporary_fd_, old_.st_uid, old_.st_gid)) return e;
  }
  if (int e = files_.set_mode(temporary_fd_, old_.st_mode & 07777)) return e;
  std::vector<std::string> wanted, present;
  if (int e = files_.attribute_names(target_, &wanted)) return e;
  if (int e = files_.attribute_names(temporary_fd_, &present)) return e;
  for (const std::string& name : wanted) {
    std::string value, there;
    if (int e = files_.get_attribute(target_, name, &value)) return e;
    // Those the new file has already (a security label) need no right.
    if (files_.get_attribute(temporary_fd_, name, &there) == 0 && there == value) continue;
    if (int e = files_.set_attribute(temporary_fd_, name, value)) return e;
  }
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (int e = files_.remove_attribute(temporary_fd_, name)) return e;
  }
  return 0;
}

int FileTransaction::copy_old_contents() {
  std::vector<uint8_t> buffer(PIECE);
  for (;;) {
    std::size_t got = 0;
    if (int e = files_.read(target_, buffer.data(), buffer.size(), int64_t(written_), &got))
      return e;
    if (got == 0) return 0;
    int e = 0;
    if (put(buffer.data(), got, &e) != long(got)) return e ? e : ENOSPC;
  }
}

FileTransaction::~FileTransaction() {
  abandon();
}

void FileTransaction::drop_temporary() {
  if (temporary_fd_ >= 0) files_.close(temporary_fd_);
  temporary_fd_ = -1;
  if (!temporary_.empty()) files_.unlink(temporary_);
  temporary_.clear();
}

void FileTransaction::close_target() {
  if (target_ >= 0) files_.close(target_);
  target_ = -1;
}

// Into the temporary file at its end; a full disk takes what fits.
long FileTransaction::put(const uint8_t* data, std::size_t count, int* error) {
  std::size_t put = 0;
  const int e = files_.write(temporary_fd_, data, count, int64_t(written_), &put);
  written_ += put;
  if (e && !is_disk_full(e)) {
    *error = e;
    return -1;
  }
  return long(put);
}

long FileTransaction::write(const uint8_t* data, std::size_t count, int* error) {
  if (done_) {
    *error = EBADF;
    return -1;
  }
  if (kind_ == Kind::IN_PLACE || kind_ == Kind::APPEND_IN_PLACE) {
    staged_.append(reinterpret_cast<const char*>(data), count);
    return long(count);
  }
  return put(data, count, error);
}

int FileTransaction::read(uint8_t* data, std::size_t count, uint64_t offset, std::size_t* got) {
  *got = 0;
  if (done_) return EBADF;
  switch (kind_) {
    case Kind::NEW:
    case Kind::REPLACE: return files_.read(temporary_fd_, data, count, int64_t(offset), got);
    case Kind::IN_PLACE: return files_.read(target_, data, count, int64_t(offset), got);
    case Kind::APPEND_IN_PLACE: return EBADF;
  }
  return EBADF;
}

void FileTransaction::flush_folder() {
  if (int e = files_.sync_folder(folder_of(path_))) {
    warning_ = "the new contents of " + path_.string() +
               " are in place, but the disk did not confirm them (" + std::strerror(e) +
               "): they may be lost if the system stops now";
  }
}

int FileTransaction::commit() {
  if (done_) return EBADF;
  done_ = true;
  int e = EINVAL;
  switch (kind_) {
    case Kind::NEW: e = commit_new(); break;
    case Kind::REPLACE: e = commit_replace(); break;
    case Kind::IN_PLACE: e = commit_in_place(); break;
    case Kind::APPEND_IN_PLACE: e = commit_append_in_place(); break;
  }
  drop_temporary();
  close_target();
  return e;
}

int FileTransaction::commit_new() {
  int e = files_.sync(temporary_fd_);
  if (e == EINVAL) e = 0;
  if (e) return e;
  // The name only if no one has taken it meanwhile.
  e = files_.rename(temporary_, path_, false);
  if (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP) {
    // A file system that cannot rename so: a second name, and the temporary
    // one removed (should that fail, the next run removes it).
    e = files_.link(temporary_, path_);
    if (e == 0) {
      files_.unlink(temporary_);
    } else if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK) {
      // Nor make links (a file system of the browser build's says EMLINK to
      // every one): the name is taken by an empty file first, which the
      // complete one then replaces. A reader meanwhile sees an empty file,
      // never a part of one.
      int placeholder = -1;
      e = files_.open(path_, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666, &placeholder);
      if (e == 0) {
        files_.close(placeholder);
        e = files_.rename(temporary_, path_, true);
        if (e) files_.unlink(path_);
      }
    }
  }
  if (e == EEXIST && mode_ == Mode::APPEND) return append_after_all();
  if (e) return e;
  temporary_.clear();  // it has its name now
  flush_folder();
  return 0;
}

// Another writer made the file while this one wrote a new one: the bytes are
// added to what it made instead.
int FileTransaction::append_after_all() {
  std::string bytes(std::size_t(written_), '\0');
  std::size_t got = 0;
  if (int e = files_.read(temporary_fd_, bytes.data(), bytes.size(), 0, &got)) return e;
  int e = 0;
  auto again = begin(files_, path_, Mode::APPEND, &e);
  if (!again) return e;
  const long n = again->write(reinterpret_cast<const uint8_t*>(bytes.data()), got, &e);
  if (n != long(got)) return e ? e : ENOSPC;
  e = again->commit();
  warning_ = again->warning();
  return e;
}

int FileTransaction::commit_replace() {
  int e = files_.sync(temporary_fd_);
  if (e == EINVAL) e = 0;
  // Writing clears the set-user and set-group bits: given back.
  struct stat st {};
  if (!e) e = files_.status(temporary_fd_, &st);
  if (!e && (st.st_mode & 07777) != (old_.st_mode & 07777))
    e = files_.set_mode(temporary_fd_, old_.st_mode & 07777);
  if (!e) e = files_.rename(temporary_, path_, true);
  if (e) return e;
  temporary_.clear();
  flush_folder();
  return 0;
}

int FileTransaction::read_old(std::string* old) {
  uint8_t buffer[PIECE];
  for (;;) {
    std::size_t got = 0;
    if (int e = files_.read(target_, buffer, sizeof buffer, int64_t(old->size()), &got)) return e;
    if (got == 0) return 0;
    old->append(reinterpret_cast<const char*>(buffer), got);
    if (old->size() > COPY_LIMIT) return EFBIG;
  }
}

// The old contents beside the file, on the disk, before any of its bytes is
// written over.
int FileTransaction::keep_recovery(const std::string& old) {
  const std::string base = path_.filename().string() + RECOVERY_SUFFIX;
  int fd = -1, e = EEXIST;
  for (int n = 1; n < 100 && e == EEXIST; ++n) {
    recovery_ = folder_of(path_) / (n == 1 ? base : base + "-" + std::to_string(n));
    e = files_.open(recovery_, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600, &fd);
  }
  if (e) {
    recovery_.clear();
    return e;
  }
  std::size_t put = 0;
  e = files_.write(fd, old.data(), old.size(), 0, &put);
  if (!e) e = files_.sync(fd);
  if (e == EINVAL) e = 0;
  const int closed = files_.close(fd);
  if (!e) e = closed;
  if (!e) e = files_.sync_folder(folder_of(path_));
  if (e) forget_recovery();
  return e;
}

void FileTransaction::forget_recovery() {
  if (files_.unlink(recovery_) != 0)
    warning_ = "the recovery file " + recovery_.string() + " could not be removed; " +
               path_.string() + " is whole without it";
  recovery_.clear();
}

int FileTransaction::commit_in_place() {
  std::string old;
  int e = read_old(&old);
  if (!e) e = keep_recovery(old);
  if (e) return e;

  const uint64_t length = staged_.size();
  if (length > old.size()) {
    // The room for the new contents first, so that a full disk is found
    // before any old byte is written over.
    e = files_.allocate(target_, length);
    // A file system that cannot reserve space leaves it to the writing.
    if (e == EOPNOTSUPP || e == EINVAL) e = 0;
    if (e) {
      files_.truncate(target_, old.size());
      forget_recovery();
      return e;
    }
  }
  std::size_t put = 0;
  e = files_.write(target_, staged_.data(), staged_.size(), 0, &put);
  if (!e) e = files_.truncate(target_, length);
  if (!e) e = files_.sync(target_);
  if (e == EINVAL) e = 0;
  if (e && !restore(old)) {
    warning_ = path_.string() + " could not be put back as it was after a failed write (" +
               std::strerror(e) + "); its old contents are kept in " + recovery_.string();
    return e;
  }
  forget_recovery();
  return e;
}

// Written back and read again until they are what they were.
bool FileTransaction::restore(const std::string& old) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::size_t put = 0;
    if (files_.write(target_, old.data(), old.size(), 0, &put)) continue;
    if (files_.truncate(target_, old.size())) continue;
    const int synced = files_.sync(target_);
    if (synced && synced != EINVAL) continue;
    std::string check(old.size(), '\0');
    std::size_t got = 0;
    if (files_.read(target_, check.data(), check.size(), 0, &got) == 0 && got == old.size() &&
        check == old)
      return true;
  }
  return false;
}

int FileTransaction::commit_append_in_place() {
  if (staged_.empty()) return 0;
  std::size_t put = 0;
  int e = files_.write(target_, staged_.data(), staged_.size(), int64_t(old_length_), &put);
  if (!e) e = files_.sync(target_);
  if (e == EINVAL) e = 0;
  if (e) {
    // Under the lock no other writer of this program has added since.
    int cut = files_.truncate(target_, old_length_);
    if (!cut) cut = files_.sync(target_);
    if (cut && cut != EINVAL)
      warning_ = path_.string() + " may end in a part of a block that could not be added (" +
                 std::strerror(e) + ")";
  }
  return e;
}

void FileTransaction::abandon() {
  if (done_) return;
  done_ = true;
  drop_temporary();
  close_target();
}

}  // namespace movilex
