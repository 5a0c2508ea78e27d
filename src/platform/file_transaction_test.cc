#include "platform/file_transaction.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "support/binary_run.h"
#include "support/faulty_files.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFiles;
using testing::HostCall;

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/movilex-transaction-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
  fs::path path;
};

int write_all(FileTransaction& t, const std::string& text) {
  int error = 0;
  const long n = t.write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &error);
  return n == long(text.size()) ? 0 : error ? error : ENOSPC;
}

// Links are followed to the file they name, which is then made, written or
// refused as a name of its own would be; the link itself stays.
TEST(FileTransaction, LinksLeadToTheFileTheyName) {
  Folder f;
  fs::create_directory(f.path / "real");
  fs::create_symlink("real/NEW.DAT", f.path / "DANGLING");
  fs::create_symlink("DANGLING", f.path / "CHAIN");
  fs::create_symlink("LOOP_B", f.path / "LOOP_A");
  fs::create_symlink("LOOP_A", f.path / "LOOP_B");

  int error = 0;
  auto t = FileTransaction::begin(posix_files(), f.path / "CHAIN", FileTransaction::Mode::CREATE,
                                  &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(write_all(*t, "made"), 0);
  EXPECT_EQ(t->commit(), 0);
  EXPECT_EQ(f.read("real/NEW.DAT"), "made");
  EXPECT_TRUE(fs::is_symlink(f.path / "CHAIN"));
  EXPECT_TRUE(fs::is_symlink(f.path / "DANGLING"));

  EXPECT_FALSE(FileTransaction::begin(posix_files(), f.path / "LOOP_A",
                                      FileTransaction::Mode::CREATE, &error));
  EXPECT_EQ(error, ELOOP);
  EXPECT_FALSE(FileTransaction::begin(posix_files(), f.path / "real", FileTransaction::Mode::APPEND,
                                      &error));
  EXPECT_EQ(error, EACCES);
}

// Written in place (no temporary file can be made: the fault of the second
// open), the old contents are what reads see until the commit, and what
// stays after an abandon.
TEST(FileTransaction, InPlaceTheOldContentsStandUntilTheCommit) {
  Folder f;
  f.write("DATA.DAT", "old contents");
  ::chmod((f.path / "DATA.DAT").c_str(), 0640);
  for (const bool keep : {false, true}) {
    FaultyFiles disk;
    int opens = 0;
    disk.fail = [&](HostCall call) { return call == HostCall::OPEN && ++opens == 2 ? EACCES : 0; };
    int error = 0;
    auto t =
        FileTransaction::begin(disk, f.path / "DATA.DAT", FileTransaction::Mode::CREATE, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(write_all(*t, "new"), 0);
    uint8_t buffer[32] = {};
    std::size_t got = 0;
    EXPECT_EQ(t->read(buffer, sizeof buffer, 0, &got), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "old contents");
    if (keep) {
      EXPECT_EQ(t->commit(), 0);
    } else {
      t->abandon();
    }
    EXPECT_EQ(f.read("DATA.DAT"), keep ? "new" : "old contents");
  }
  struct stat st {};
  ASSERT_EQ(::stat((f.path / "DATA.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 1);
}

// A transaction dropped without a commit (a run unwound) changes nothing.
TEST(FileTransaction, OneNeverCommittedIsAbandoned) {
  Folder f;
  f.write("OLD.DAT", "old");
  const std::pair<const char*, FileTransaction::Mode> cases[] = {
      {"NEW.DAT", FileTransaction::Mode::CREATE},
      {"OLD.DAT", FileTransaction::Mode::CREATE},
      {"OLD.DAT", FileTransaction::Mode::APPEND},
  };
  for (const auto& [name, mode] : cases) {
    int error = 0;
    auto t = FileTransaction::begin(posix_files(), f.path / name, mode, &error);
    ASSERT_TRUE(t);
    EXPECT_EQ(write_all(*t, "new"), 0);
  }
  EXPECT_EQ(f.read("OLD.DAT"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 1);
}

// The block of a 512-point file, about 12 KB.
const std::string& block_of_512() {
  static const std::string block = [] {
    std::string text = "512 \r\n";
    for (int i = 0; i < 512; ++i)
      text += std::to_string(i) + ".500000 -" + std::to_string(i + 1) + ".000000E3\r\n";
    return text;
  }();
  return block;
}

// Writes `text` in the writer's 4 KB pieces and commits: 0 or the errno.
int save(HostFiles& files, const fs::path& path, FileTransaction::Mode mode,
         const std::string& text) {
  int error = 0;
  auto t = FileTransaction::begin(files, path, mode, &error);
  if (!t) return error;
  for (std::size_t at = 0; at < text.size(); at += 4096) {
    const std::string piece = text.substr(at, 4096);
    if (int e = write_all(*t, piece)) return e;
  }
  return t->commit();
}

// The program's temporary files in a folder.
std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(FileTransaction::TEMPORARY_PREFIX, 0) == 0) found.push_back(name);
  }
  return found;
}

// The kinds of save, each set up in a fresh folder: what DATA.DAT held
// before (nothing: no file) and what it is to hold after.
struct SaveCase {
  const char* what;
  FileTransaction::Mode mode;
  std::optional<std::string> old;
  bool hard_linked;
};
const SaveCase SAVE_CASES[] = {
    {"a new file", FileTransaction::Mode::CREATE, std::nullopt, false},
    {"erased", FileTransaction::Mode::CREATE, "old\r\n", false},
    {"added to", FileTransaction::Mode::APPEND, "old\r\n", false},
    {"erased in place", FileTransaction::Mode::CREATE, "old\r\n", true},
    {"added to in place", FileTransaction::Mode::APPEND, "old\r\n", true},
};

void prepare(const Folder& f, const SaveCase& c) {
  if (!c.old) return;
  f.write("DATA.DAT", *c.old);
  if (c.hard_linked) fs::create_hard_link(f.path / "DATA.DAT", f.path / "OTHER.DAT");
}

std::string saved(const SaveCase& c) {
  return c.mode == FileTransaction::Mode::APPEND ? *c.old + block_of_512() : block_of_512();
}

// A process killed at any call of a save of a 512-point file leaves the
// file old or new, and the next save in that folder removes the temporary
// file it left. Written over in place, the old contents are in the recovery
// file until the write is complete; added to in place, the file may end in a
// part of the new block.
TEST(FileTransaction, AKillAtAnyCallLeavesTheFileOldOrNew) {
  for (const SaveCase& c : SAVE_CASES) {
    for (int kill_at = 0;; ++kill_at) {
      Folder f;
      prepare(f, c);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        FaultyFiles disk;
        int calls = 0;
        disk.fail = [&](HostCall) {
          if (calls++ == kill_at) ::raise(SIGKILL);
          return 0;
        };
        ::_exit(save(disk, f.path / "DATA.DAT", c.mode, block_of_512()) == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      const bool killed = WIFSIGNALED(status);
      const std::string where =
          std::string(c.what) + ", killed at call #" + std::to_string(kill_at);
      if (!killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
      }
      const bool exists = fs::exists(f.path / "DATA.DAT");
      const std::string now = exists ? f.read("DATA.DAT") : "";
      const fs::path recovery = f.path / "DATA.DAT.movilex-old";
      if (!killed) {
        EXPECT_EQ(now, saved(c)) << where;
      } else if (c.old && now != *c.old && now != saved(c)) {
        if (c.mode == FileTransaction::Mode::CREATE) {
          ASSERT_TRUE(c.hard_linked) << where << ": " << now.size() << " bytes";
          ASSERT_TRUE(fs::exists(recovery)) << where;
          EXPECT_EQ(f.read("DATA.DAT.movilex-old"), *c.old) << where;
        } else {
          ASSERT_TRUE(c.hard_linked) << where << ": " << now.size() << " bytes";
          EXPECT_EQ(now.substr(0, c.old->size()), *c.old) << where;
          EXPECT_EQ(block_of_512().substr(0, now.size() - c.old->size()), now.substr(c.old->size()))
              << where;
        }
      } else if (!c.old && exists) {
        EXPECT_EQ(now, block_of_512()) << where;
      }
      if (c.hard_linked && exists) {
        EXPECT_EQ(f.read("OTHER.DAT"), now) << where;
      }
      // The next save in the folder clears up.
      EXPECT_EQ(save(posix_files(), f.path / "NEXT.DAT", FileTransaction::Mode::CREATE, "x"), 0);
      EXPECT_TRUE(temporaries(f.path).empty()) << where << ": " << temporaries(f.path)[0];
      if (!killed) break;
    }
  }
}

// Two processes adding to one file many times, at once: each block is
// whole, in its place in the order of its writer, and none is lost.
TEST(FileTransaction, WritersAddingToOneFileAtOnceEachKeepTheirBlocks) {
  Folder f;
  f.write("LOG.DAT", "");
  constexpr int BLOCKS = 40;
  auto block = [](int writer, int n) {
    std::string text;
    for (int line = 0; line < 50; ++line)
      text += "writer " + std::to_string(writer) + " block " + std::to_string(n) + " line " +
              std::to_string(line) + "\r\n";
    return text;
  };
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    children[writer] = ::fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      int failures = 0;
      for (int n = 0; n < BLOCKS; ++n)
        failures += save(posix_files(), f.path / "LOG.DAT", FileTransaction::Mode::APPEND,
                         block(writer, n)) != 0;
      ::_exit(failures);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::string rest = f.read("LOG.DAT");
  int next[2] = {0, 0};
  while (!rest.empty()) {
    const int writer = rest.compare(0, 8, "writer 1") == 0 ? 1 : 0;
    ASSERT_LT(next[writer], BLOCKS);
    const std::string wanted = block(writer, next[writer]++);
    ASSERT_EQ(rest.substr(0, wanted.size()), wanted);
    rest.erase(0, wanted.size());
  }
  EXPECT_EQ(next[0], BLOCKS);
  EXPECT_EQ(next[1], BLOCKS);
  EXPECT_TRUE(temporaries(f.path).empty());
}

// Someone reading the file while it is slowly written (at every call of the
// save) finds it old, or not there when it is new; never in part.
TEST(FileTransaction, AReaderDuringTheWriteSeesTheOldFile) {
  for (const SaveCase& c : SAVE_CASES) {
    if (c.hard_linked) continue;  // written over: the recovery file serves
    Folder f;
    prepare(f, c);
    FaultyFiles disk;
    bool renamed = false;
    int looks = 0;
    disk.fail = [&](HostCall call) {
      if (!renamed) {
        ++looks;
        const bool exists = fs::exists(f.path / "DATA.DAT");
        EXPECT_EQ(exists, c.old.has_value()) << c.what;
        if (exists && c.old) {
          EXPECT_EQ(f.read("DATA.DAT"), *c.old) << c.what;
        }
      }
      if (call == HostCall::RENAME) renamed = true;
      return 0;
    };
    EXPECT_EQ(save(disk, f.path / "DATA.DAT", c.mode, block_of_512()), 0) << c.what;
    EXPECT_TRUE(renamed) << c.what;
    EXPECT_GT(looks, 5) << c.what;
    EXPECT_EQ(f.read("DATA.DAT"), saved(c)) << c.what;
  }
}

// A name taken while a new file was written is not taken over: the write of
// a new file fails, and one that adds adds to what is there now.
TEST(FileTransaction, ANameTakenMeanwhileIsNotReplaced) {
  for (const FileTransaction::Mode mode :
       {FileTransaction::Mode::CREATE, FileTransaction::Mode::APPEND}) {
    Folder f;
    int error = 0;
    auto t = FileTransaction::begin(posix_files(), f.path / "DATA.DAT", mode, &error);
    ASSERT_TRUE(t);
    EXPECT_EQ(write_all(*t, "mine\r\n"), 0);
    f.write("DATA.DAT", "theirs\r\n");
    if (mode == FileTransaction::Mode::CREATE) {
      EXPECT_EQ(t->commit(), EEXIST);
      EXPECT_EQ(f.read("DATA.DAT"), "theirs\r\n");
    } else {
      EXPECT_EQ(t->commit(), 0);
      EXPECT_EQ(f.read("DATA.DAT"), "theirs\r\nmine\r\n");
    }
    EXPECT_TRUE(temporaries(f.path).empty());
  }
}

// Where the file system cannot rename without replacing, a new file takes
// its name as a second link, or else after an empty file took it first;
// either way a name taken meanwhile stays with its file.
TEST(FileTransaction, ANewFileTakesItsNameWithoutRenameNoReplace) {
  struct Case {
    const char* what;
    int link_error;
  };
  for (const Case c : {Case{"by a link", 0}, Case{"by an empty file first", EPERM}}) {
    for (const bool taken : {false, true}) {
      Folder f;
      FaultyFiles disk;
      int renames = 0;
      disk.fail = [&](HostCall call) {
        if (call == HostCall::RENAME && renames++ == 0) return EINVAL;
        return call == HostCall::LINK ? c.link_error : 0;
      };
      int error = 0;
      auto t =
          FileTransaction::begin(disk, f.path / "NEW.DAT", FileTransaction::Mode::CREATE, &error);
      ASSERT_TRUE(t);
      EXPECT_EQ(write_all(*t, "mine"), 0);
      if (taken) f.write("NEW.DAT", "theirs");
      EXPECT_EQ(t->commit(), taken ? EEXIST : 0) << c.what;
      EXPECT_EQ(f.read("NEW.DAT"), taken ? "theirs" : "mine") << c.what;
      EXPECT_TRUE(temporaries(f.path).empty()) << c.what;
    }
  }
}

// A command's output, empty when it did not run.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// Erased or added to, a file keeps its ACL and its extended attributes;
// where a new file cannot be given them, the old one is written in place.
TEST(FileTransaction, ACLsAndExtendedAttributesAreKept) {
  Folder f;
  const fs::path file = f.path / "DATA.DAT";
  f.write("DATA.DAT", "old\r\n");
  if (::setxattr(file.c_str(), "user.movilex.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "not run: the folder's file system takes no extended attributes";
  const bool acl =
      movilex::testing::run_command("setfacl -m u:nobody:rw,m::r " + file.string()) == 0;
  ::chmod(file.c_str(), 0640);
  auto attributes = [&] {
    char value[16] = {};
    const ssize_t n = ::getxattr(file.c_str(), "user.movilex.note", value, sizeof value);
    struct stat st {};
    ::stat(file.c_str(), &st);
    return std::string(value, n > 0 ? std::size_t(n) : 0) + " " +
           std::to_string(st.st_mode & 07777) + "\n" + output_of("getfacl -c " + file.string());
  };
  const std::string before = attributes();
  if (acl) {
    EXPECT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
  }
  struct Case {
    FileTransaction::Mode mode;
    bool copyable;
  };
  std::string wanted = "old\r\n";
  for (const Case c :
       {Case{FileTransaction::Mode::CREATE, true}, Case{FileTransaction::Mode::APPEND, true},
        Case{FileTransaction::Mode::CREATE, false}, Case{FileTransaction::Mode::APPEND, false}}) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    FaultyFiles disk;
    disk.fail = [&](HostCall call) {
      return call == HostCall::ATTRIBUTES && !c.copyable ? ENOTSUP : 0;
    };
    // Not copyable: the attributes are not even read, and so cannot be given.
    EXPECT_EQ(save(disk, file, c.mode, "new\r\n"), 0);
    wanted = c.mode == FileTransaction::Mode::APPEND ? wanted + "new\r\n" : "new\r\n";
    EXPECT_EQ(f.read("DATA.DAT"), wanted);
    EXPECT_EQ(attributes(), before) << (c.copyable ? "copied" : "in place");
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_ino == st.st_ino, !c.copyable);
  }
  if (!acl) GTEST_SKIP() << "the ACL was not checked: setfacl is missing or refused";
}

// A file of another user's that this one may write is written in place,
// rather than replaced by a file of this user's.
TEST(FileTransaction, AFileThatWouldChangeHandsIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "not run: giving a file to another user needs root";
  Folder f;
  f.write("THEIRS.DAT", "old\r\n");
  const fs::path file = f.path / "THEIRS.DAT";
  ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
  struct stat before {};
  ::stat(file.c_str(), &before);
  FaultyFiles disk;  // as for a user who may not give files away
  disk.fail = [](HostCall call) { return call == HostCall::OWNER ? EPERM : 0; };
  for (const auto mode : {FileTransaction::Mode::CREATE, FileTransaction::Mode::APPEND}) {
    EXPECT_EQ(save(disk, file, mode, "new\r\n"), 0);
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
  }
  EXPECT_EQ(f.read("THEIRS.DAT"), "new\r\nnew\r\n");
  EXPECT_TRUE(temporaries(f.path).empty());
}

// Under a file-size limit the run goes on: a save beyond it fails as on a
// full disk and leaves nothing behind, and the run ends as usual.
TEST(FileTransaction, AFileSizeLimitFailsTheSaveButNotTheRun) {
  Folder f;
  f.write("square.dat", "4 \r\n0 0\r\n1 1\r\n2 4\r\n3 9\r\n");
  f.write("script.txt",
          "F2 \"square.dat\" Enter f \"2\" Enter e \"0.006\" Enter f \"big.dat\" Enter Space q "
          "F10\n");
  const std::string command = "cd " + f.path.string() +
                              " && (ulimit -f 8; exec " MOVILEX_BINARY
                              " --play script.txt --trace trace.txt >out.txt 2>err.txt)";
  EXPECT_EQ(movilex::testing::run_command(command), 0) << f.read("err.txt");
  EXPECT_EQ(f.read("err.txt"), "");
  // The failure screen took the Space.
  EXPECT_FALSE(fs::exists(f.path / "big.dat"));
  EXPECT_TRUE(temporaries(f.path).empty());
  EXPECT_NE(f.read("trace.txt").find("exit 0"), std::string::npos) << f.read("trace.txt");
}

}  // namespace
}  // namespace movilex
