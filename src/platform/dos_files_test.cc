/*
 * Drives the DOS file calls on real folders and checks both what they return and what is left on
 * the disk. Each test makes a Session, takes its machine, and passes the handle from an open or
 * create to reads and writes, then to a close or an abandon. Writes show in the folder only after
 * the close, so contents are read back after it. Printer tests also set the search path or the
 * entries in PrinterState::outputs, and wait for print commands before looking at their results.
 * The disk full cases swap DosFilesState::host for a disk with limited space.
 */
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/machine.h"
#include "support/faulty_files.h"
#include "support/search_path.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::FaultyFiles;
using testing::Session;

// Reads from the handle's position to the end and leaves the handle open. The end is known only by
// a read that moves 0 bytes, so "top" takes one read of 3 and a second of 0. The buffer is small
// so that longer contents need several reads.
std::string read_all(Machine& m, uint16_t handle) {
  std::string out;
  uint8_t buffer[7];
  for (;;) {
    DosTransfer t = dos_read(m, handle, buffer, sizeof buffer);
    EXPECT_EQ(t.error, 0);
    if (t.count == 0) return out;
    out.append(reinterpret_cast<char*>(buffer), t.count);
  }
}

// The count is cut to 16 bits, so a text must stay below 65536 bytes to be written whole.
DosTransfer write_text(Machine& m, uint16_t handle, std::string_view text) {
  return dos_write(m, handle, reinterpret_cast<const uint8_t*>(text.data()), uint16_t(text.size()));
}

using movilex::testing::SearchPath;

// A stand-in for the system's lpr that keeps what it is given.
std::filesystem::path make_spooler(const std::filesystem::path& dir, const std::string& body) {
  // Succeeds as well when the folder is already there.
  std::filesystem::create_directories(dir);
  std::filesystem::path script = dir / "lpr";
  // The stream is a temporary, so the script is written out and closed at the end of this
  // statement. It must be closed before it is run: Linux refuses to execute a file that is still
  // open for writing.
  std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
  ::chmod(script.c_str(), 0755);
  return script;
}

// Only names are at stake here: each is opened for reading, and the contents tell which file was
// reached.
TEST(DosFiles, NamesResolveThroughDrivesCaseAndFolders) {
  Session s;
  Machine& m = s.machine();
  s.write_file("Data.Dat", "top");
  std::filesystem::create_directory(s.folder() / "Sub");
  s.write_file("Sub/Inner.txt", "inner");
  const std::filesystem::path other = s.folder() / "other";
  std::filesystem::create_directory(other);
  std::ofstream(other / "ON_B.DAT") << "on b";
  // ON_B.DAT exists only in this folder and Data.Dat does not, so "b:on_b.dat" must open while
  // "B:data.dat" must not fall back to the current folder.
  m.files.drives['B'] = other;

  struct Case {
    std::string name;
    uint16_t error;
    std::string contents;
  };
  // The error tells how far a name got. A last part that is missing gives 2, but a folder missing
  // on the way gives 3, and so does a file used as a folder ("data.dat\x") or a letter that is no
  // drive ("d:"). "A:" alone names the drive's folder itself and is refused like "sub".
  const Case cases[] = {
      {"Data.Dat", 0, "top"},
      {"data.dat", 0, "top"},
      {"DATA.DAT", 0, "top"},
      {"a:data.dat", 0, "top"},
      {"C:\\DATA.DAT", 0, "top"},
      {"sub\\inner.TXT", 0, "inner"},
      {"SUB/INNER.TXT", 0, "inner"},
      {"b:on_b.dat", 0, "on b"},
      {"B:data.dat", DOS_ERROR_FILE_NOT_FOUND, ""},
      {"missing.dat", DOS_ERROR_FILE_NOT_FOUND, ""},
      {"", DOS_ERROR_FILE_NOT_FOUND, ""},
      {"nowhere\\x.dat", DOS_ERROR_PATH_NOT_FOUND, ""},
      {"data.dat\\x", DOS_ERROR_PATH_NOT_FOUND, ""},
      {"d:data.dat", DOS_ERROR_PATH_NOT_FOUND, ""},
      {"sub", DOS_ERROR_ACCESS_DENIED, ""},
      {"A:", DOS_ERROR_ACCESS_DENIED, ""},
  };
  for (const Case& c : cases) {
    DosHandleResult r = dos_open(m, c.name, DosAccess::READ);
    EXPECT_EQ(r.error, c.error) << c.name;
    if (r.error == 0) {
      EXPECT_EQ(read_all(m, r.handle), c.contents) << c.name;
      EXPECT_EQ(dos_close(m, r.handle), 0);
    }
  }
  // A host path reaches any file.
  DosHandleResult r = dos_open(m, (s.folder() / "Data.Dat").string(), DosAccess::READ);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(read_all(m, r.handle), "top");
  dos_close(m, r.handle);
}

// With no folder set and no drive mapped, plain names and names with a drive letter alike must
// lead to the process's own folder.
TEST(DosFiles, WithoutFoldersTheProcessFolderServes) {
  Session s;
  Machine& m = s.machine();
  m.files.current_folder.clear();
  m.files.drives.clear();
  s.write_file("HERE.DAT", "here");
  const std::filesystem::path before = std::filesystem::current_path();
  // The process's folder is shared by every test in this program, so it is put back at the end.
  // The checks in between are EXPECT, not ASSERT, because an early return would skip that.
  std::filesystem::current_path(s.folder());
  for (const char* name : {"here.dat", "A:HERE.DAT", "c:here.dat"}) {
    DosHandleResult r = dos_open(m, name, DosAccess::READ);
    EXPECT_EQ(r.error, 0) << name;
    if (r.error == 0) {
      EXPECT_EQ(read_all(m, r.handle), "here");
    }
    dos_close(m, r.handle);
  }
  std::filesystem::current_path(before);
}

TEST(DosFiles, CreateAppendReadAndTheRightsOfEachHandle) {
  Session s;
  Machine& m = s.machine();
  s.write_file("OLD.DAT", "old contents");

  DosHandleResult w = dos_create(m, "old.dat");  // the existing file, in any case
  ASSERT_EQ(w.error, 0);
  EXPECT_EQ(write_text(m, w.handle, "new").count, 3);
  EXPECT_EQ(dos_close(m, w.handle), 0);
  EXPECT_EQ(s.read_file("OLD.DAT"), "new");
  // On a host that tells case apart, a second file under the typed name would show here; the
  // create must reuse the existing OLD.DAT.
  EXPECT_FALSE(s.file_exists("old.dat"));

  DosHandleResult a = dos_open_append(m, "OLD.DAT");
  ASSERT_EQ(a.error, 0);
  write_text(m, a.handle, "+more");
  uint8_t byte;
  // An append handle is for writing only, so even a read of one byte is refused.
  EXPECT_EQ(dos_read(m, a.handle, &byte, 1).error, DOS_ERROR_ACCESS_DENIED);
  dos_close(m, a.handle);
  EXPECT_EQ(s.read_file("OLD.DAT"), "new+more");

  DosHandleResult fresh = dos_open_append(m, "FRESH.DAT");  // made when missing
  ASSERT_EQ(fresh.error, 0);
  write_text(m, fresh.handle, "x");
  dos_close(m, fresh.handle);
  EXPECT_EQ(s.read_file("FRESH.DAT"), "x");

  DosHandleResult r = dos_open(m, "OLD.DAT", DosAccess::READ);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(write_text(m, r.handle, "no").error, DOS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(dos_close(m, r.handle), 0);
  // The first close gave the handle up, so the same number is now as invalid as 99, which was
  // never handed out.
  EXPECT_EQ(dos_close(m, r.handle), DOS_ERROR_INVALID_HANDLE);
  EXPECT_EQ(dos_read(m, 99, &byte, 1).error, DOS_ERROR_INVALID_HANDLE);
  EXPECT_EQ(dos_create(m, "nowhere/x.dat").error, DOS_ERROR_PATH_NOT_FOUND);
}

// NUL needs no file on the disk, so only the handle limit can stop these opens. Handles 5 to 19
// make fifteen successes, and the sixteenth open fails.
TEST(DosFiles, AProcessHasTwentyHandles) {
  Session s;
  Machine& m = s.machine();
  std::vector<uint16_t> handles;
  for (int i = DOS_FIRST_FILE_HANDLE; i < DOS_HANDLE_LIMIT; ++i) {
    DosHandleResult r = dos_open(m, "NUL", DosAccess::READ);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.handle, i);
    handles.push_back(r.handle);
  }
  EXPECT_EQ(dos_open(m, "NUL", DosAccess::READ).error, DOS_ERROR_TOO_MANY_OPEN_FILES);
  // handles[3] is 8. With all others taken, the next open must reuse that gap instead of failing.
  dos_close(m, handles[3]);
  EXPECT_EQ(dos_open(m, "NUL", DosAccess::READ).handle, handles[3]);
}

TEST(DosFiles, AFullDiskTakesWhatFits) {
  Session s;
  Machine& m = s.machine();
  FaultyFiles disk;
  m.files.host = &disk;
  // Of the ten bytes "0123456789" four fit, so the write reports 4 and no error, and the next one
  // reports 0. The short write does not spoil the close, which still delivers "0123".
  disk.space_left = 4;
  DosHandleResult w = dos_create(m, "SMALL.DAT");
  ASSERT_EQ(w.error, 0);
  DosTransfer t = write_text(m, w.handle, "0123456789");
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(write_text(m, w.handle, "x").count, 0);
  dos_close(m, w.handle);
  EXPECT_EQ(s.read_file("SMALL.DAT"), "0123");
}

TEST(DosFiles, AbandoningLeavesEveryFileAsItWas) {
  Session s;
  Machine& m = s.machine();
  s.write_file("OLD.DAT", "old");
  s.write_file("MORE.DAT", "old");
  // One handle for each way of writing: a new file, a file cut to nothing, a file added to, and a
  // printer. All are open at once, so abandoning one must not disturb the others.
  const DosHandleResult handles[] = {dos_create(m, "NEW.DAT"), dos_create(m, "OLD.DAT"),
                                     dos_open_append(m, "MORE.DAT"), dos_create(m, "PRN")};
  for (const DosHandleResult& h : handles) {
    ASSERT_EQ(h.error, 0);
    EXPECT_EQ(write_text(m, h.handle, "new contents").count, 12);
  }
  // Until the close, the old contents stand.
  EXPECT_EQ(s.read_file("OLD.DAT"), "old");
  for (const DosHandleResult& h : handles) EXPECT_EQ(dos_abandon(m, h.handle), 0);
  EXPECT_EQ(s.read_file("OLD.DAT"), "old");
  EXPECT_EQ(s.read_file("MORE.DAT"), "old");
  // The whole folder is listed so that anything left behind shows: NEW.DAT, a capture file of the
  // printer, or a working file of the abandoned writes.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(s.folder()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MORE.DAT", "OLD.DAT"}));
  EXPECT_EQ(dos_abandon(m, handles[0].handle), DOS_ERROR_INVALID_HANDLE);
}

// A terminal would hand the machine keys as the file's bytes, a pipe would
// hang it and a device such as /dev/zero never ends: only regular files of
// the host are files, whatever the name or link they are reached by.
TEST(DosFiles, NothingButRegularFilesOfTheHostOpen) {
  Session s;
  Machine& m = s.machine();
  // Opening a pipe for reading normally blocks until a writer comes, so a call that really opened
  // this one could hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((s.folder() / "PIPE.DAT").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", s.folder() / "ZERO.DAT");
  std::filesystem::create_symlink("/dev/full", s.folder() / "FULL.DAT");
  std::filesystem::create_directory(s.folder() / "SUB");
  std::vector<std::string> names = {"PIPE.DAT", "ZERO.DAT", "FULL.DAT", "/dev/null", "SUB"};
  // Where the host has no /dev/tty, the name would give a different error than access denied, so
  // it is tried only when present.
  if (::access("/dev/tty", F_OK) == 0) names.push_back("/dev/tty");
  for (const std::string& name : names) {
    EXPECT_EQ(dos_open(m, name, DosAccess::READ).error, DOS_ERROR_ACCESS_DENIED) << name;
    // Creating and appending need only fail; which error they give is left open, unlike for the
    // open above.
    EXPECT_NE(dos_create(m, name).error, 0) << name;
    EXPECT_NE(dos_open_append(m, name).error, 0) << name;
  }
  // The refused creates must not have put a regular file in place of the pipe or the link either.
  EXPECT_TRUE(std::filesystem::is_fifo(s.folder() / "PIPE.DAT"));
  EXPECT_TRUE(std::filesystem::is_symlink(s.folder() / "ZERO.DAT"));
  // A freed slot may stay in the list as null, so an empty list and a list of nulls both mean that
  // no refused call kept a handle.
  EXPECT_TRUE(m.files.handles.empty() || std::all_of(m.files.handles.begin(), m.files.handles.end(),
                                                     [](const auto& h) { return h == nullptr; }));
}

TEST(DosFiles, DeviceNamesInAnyCaseWithOrWithoutColon) {
  Session s;
  Machine& m = s.machine();
  const std::filesystem::path spool = s.folder() / "spool";
  // With a spooler to take printer jobs, the printer names in the list have no need of a capture
  // file, which would spoil the count of files below.
  make_spooler(spool, "/bin/cat >/dev/null");
  SearchPath path(spool.string());
  // Devices leave no file behind; a name that only begins like one is a file.
  const char* devices[] = {"CON", "con:", "Nul", "NUL:", "prn", "LPT1:", "lpt3", "NUL.", "con  "};
  for (const char* name : devices) {
    DosHandleResult r = dos_create(m, name);
    ASSERT_EQ(r.error, 0) << name;
    EXPECT_EQ(dos_close(m, r.handle), 0) << name;
  }
  // Drive B is not mapped in this test, so "b:nul.txt" lands in the current folder, where the
  // listing below finds it.
  for (const char* name : {"CON.DAT", "b:nul.txt"}) {
    DosHandleResult r = dos_create(m, name);
    ASSERT_EQ(r.error, 0) << name;
    EXPECT_EQ(dos_close(m, r.handle), 0) << name;
  }
  std::vector<std::string> names;
  // Folders are passed over because the spool folder lies here too.
  for (const auto& e : std::filesystem::directory_iterator(s.folder()))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CON.DAT", "nul.txt"}));
}

TEST(DosFiles, ConShowsTheBytesAtTheCursorAndNulSwallowsThem) {
  Session s;
  Machine& m = s.machine();
  video_set_cursor(m, 0, 3, 10);
  DosHandleResult con = dos_open(m, "con", DosAccess::WRITE);
  ASSERT_EQ(con.error, 0);
  // Seven bytes, the carriage return and line feed included. These move the cursor from row 3 to
  // the start of row 4, so "3 " stands at column 10 and "1.5" at column 0 of the next row.
  EXPECT_EQ(write_text(m, con.handle, "3 \r\n1.5").count, 7);
  dos_close(m, con.handle);
  EXPECT_EQ(s.text_at(3, 10, 2), "3 ");
  EXPECT_EQ(s.text_at(4, 0, 3), "1.5");

  DosHandleResult nul = dos_create(m, "NUL");
  ASSERT_EQ(nul.error, 0);
  EXPECT_EQ(write_text(m, nul.handle, "gone").count, 4);
  uint8_t byte;
  EXPECT_EQ(dos_read(m, nul.handle, &byte, 1).count, 0);
  dos_close(m, nul.handle);
  // CON left the cursor after "1.5", at column 3 of row 4. Had NUL shown "gone", it would stand in
  // these four cells.
  EXPECT_EQ(s.text_at(4, 3, 4), "    ");
  EXPECT_TRUE(std::filesystem::is_empty(s.folder()));
}

// Prints `text` on `device` as the writer does: created, written, closed.
uint16_t print(Machine& m, const std::string& device, std::string_view text) {
  // The job is handed over only by the close, so its result is the one returned; creating and
  // writing are expected to succeed even when the printing then fails.
  DosHandleResult job = dos_create(m, device);
  EXPECT_EQ(job.error, 0) << device;
  EXPECT_EQ(write_text(m, job.handle, text).count, text.size());
  return dos_close(m, job.handle);
}

TEST(DosFiles, WithoutAPrintCommandThePrinterIsCapturedInTheCurrentFolder) {
  Session s;
  Machine& m = s.machine();
  // This folder is never made, so no print command can be found in it and the jobs go to capture
  // files.
  SearchPath path((s.folder() / "empty").string());
  // Opening alone prints nothing.
  DosHandleResult probe = dos_open(m, "PRN", DosAccess::READ);
  ASSERT_EQ(probe.error, 0);
  EXPECT_EQ(dos_close(m, probe.handle), 0);
  EXPECT_FALSE(s.file_exists("PRN.TXT"));

  EXPECT_EQ(print(m, "prn", "1 \r\n"), 0);
  DosHandleResult more = dos_open_append(m, "PRN:");
  write_text(m, more.handle, "2 \r\n");
  EXPECT_EQ(dos_close(m, more.handle), 0);
  EXPECT_EQ(print(m, "LPT1", "one"), 0);
  EXPECT_EQ(print(m, "lpt2:", "two"), 0);
  EXPECT_EQ(s.read_file("PRN.TXT"), "1 \r\n2 \r\n");  // each job added to the end
  EXPECT_EQ(s.read_file("LPT1.TXT"), "one");
  EXPECT_EQ(s.read_file("LPT2.TXT"), "two");

  // A capture file that cannot take the whole job does not take it at all.
  FaultyFiles disk;
  m.files.host = &disk;
  // The job has 15 bytes and only 5 fit. The writes still report all of them, since the job is
  // kept until the close, and LPT1.TXT must stay "one" without a part of the new text.
  disk.space_left = 5;
  EXPECT_EQ(print(m, "LPT1", " more than fits"), DOS_ERROR_WRITE_FAULT);
  EXPECT_EQ(s.read_file("LPT1.TXT"), "one");
  // The real disk must be back before the next job, which would otherwise run out of space as
  // well.
  m.files.host = &posix_files();

  // A file of the user's choosing.
  m.files.printers.outputs["LPT3"].capture = s.folder() / "sub" / "third.txt";
  EXPECT_EQ(print(m, "LPT3", "three"), DOS_ERROR_WRITE_FAULT);  // its folder is missing
  std::filesystem::create_directory(s.folder() / "sub");
  EXPECT_EQ(print(m, "LPT3", "three"), 0);
  EXPECT_EQ(s.read_file("sub/third.txt"), "three");
  EXPECT_FALSE(s.file_exists("LPT3.TXT"));
}

TEST(DosFiles, APrintJobGoesToThePrintCommandWhichIsNotWaitedFor) {
  Session s;
  Machine& m = s.machine();
  PrinterState& printers = m.files.printers;
  const std::filesystem::path spool = s.folder() / "spool";
  const std::filesystem::path printed = s.folder() / "printed";
  make_spooler(spool, "/bin/cat >'" + printed.string() + "'");
  {
    // The search path holds for this block only. The "sleep" command further down is found by name
    // and needs the usual path again.
    SearchPath path(spool.string());
    EXPECT_EQ(print(m, "PRN", "1 \r\n2.000000 3.000000E0\r\n"), 0);
    // The close does not wait for the command, so without waiting here the output could be read
    // before it is complete.
    reap_print_jobs(printers, true);
    std::ifstream in(printed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1 \r\n2.000000 3.000000E0\r\n");
    EXPECT_TRUE(printers.problems.empty());
    EXPECT_FALSE(s.file_exists("PRN.TXT"));
  }

  // A command that cannot be started is a write fault at the close.
  printers.outputs["LPT1"].command = {(s.folder() / "no-such-command").string()};
  EXPECT_EQ(print(m, "LPT1", "x"), DOS_ERROR_WRITE_FAULT);
  EXPECT_TRUE(printers.running.empty());

  // One that fails later is told afterwards.
  const std::filesystem::path failing = make_spooler(s.folder() / "failing", "exit 3");
  printers.outputs["LPT1"].command = {failing.string(), "-P", "office"};
  // The close can only tell that the command started. Its exit status is known once it has been
  // waited for, and then goes to `problems`.
  EXPECT_EQ(print(m, "LPT1", "x"), 0);
  reap_print_jobs(printers, true);
  ASSERT_EQ(printers.problems.size(), 1u);
  EXPECT_NE(printers.problems[0].find("-P office for LPT1 ended with status 3"), std::string::npos)
      << printers.problems[0];

  // One that hangs does not hold the program up: the close has returned
  // while it still runs.
  printers.outputs["LPT2"].command = {"sleep", "600"};
  EXPECT_EQ(print(m, "LPT2", "x"), 0);
  ASSERT_EQ(printers.running.size(), 1u);
  // Without waiting, only commands that have ended are collected, so the sleeping one must remain
  // in `running`.
  reap_print_jobs(printers, false);
  ASSERT_EQ(printers.running.size(), 1u);
  ::kill(printers.running[0].pid, SIGTERM);
  // This waits for the command to end, which would take ten minutes had the signal not been sent
  // first. Signal 15 is SIGTERM; its message comes after the one from LPT1, hence back().
  reap_print_jobs(printers, true);
  EXPECT_TRUE(printers.running.empty());
  EXPECT_NE(printers.problems.back().find("signal 15"), std::string::npos);
}

TEST(DosFiles, APrintCommandInheritsNoDescriptor) {
  Session s;
  Machine& m = s.machine();
  s.write_file("OPEN.DAT", "open");
  // One descriptor as a library might leave it, one a file the program has open.
  const int stray = ::open((s.folder() / "OPEN.DAT").c_str(), O_RDONLY);
  // Opened without O_CLOEXEC, this descriptor would pass to a started command unless it is closed
  // on the way.
  ASSERT_GE(stray, 0);
  DosHandleResult open_file = dos_open(m, "OPEN.DAT", DosAccess::READ);
  ASSERT_EQ(open_file.error, 0);
  const std::filesystem::path listing = s.folder() / "fds";
  // The script lists where each descriptor of its own shell leads, by reading the links in
  // /proc/$$/fd. An inherited one would show the path of OPEN.DAT.
  const std::filesystem::path lister =
      make_spooler(s.folder() / "lister",
                   "for f in /proc/$$/fd/*; do readlink \"$f\"; done >'" + listing.string() + "'");
  m.files.printers.outputs["PRN"].command = {lister.string()};
  EXPECT_EQ(print(m, "PRN", "x"), 0);
  reap_print_jobs(m.files.printers, true);
  ::close(stray);
  dos_close(m, open_file.handle);
  const std::string fds = s.read_file("fds");
  // An empty listing would pass the next check without proving anything, so the script must have
  // seen some descriptors.
  EXPECT_FALSE(fds.empty());
  EXPECT_EQ(fds.find("OPEN.DAT"), std::string::npos) << fds;
}

// At the end of a session the print commands still running are given a
// moment: those that fail meanwhile are told, those that still run named.
TEST(DosFiles, TheSessionsEndWaitsBrieflyForPrintCommands) {
  Session s;
  Machine& m = s.machine();
  PrinterState& printers = m.files.printers;
  const std::filesystem::path slow_failure =
      make_spooler(s.folder() / "slow", "/bin/sleep 0.1; exit 4");
  printers.outputs["LPT1"].command = {slow_failure.string()};
  // The wait is 500 ms: the LPT1 command ends after about 100 ms and its status 4 is caught, while
  // this one needs a full second and is still running when the wait is over.
  printers.outputs["LPT2"].command = {"sleep", "1"};
  EXPECT_EQ(print(m, "LPT1", "x"), 0);
  EXPECT_EQ(print(m, "LPT2", "x"), 0);
  finish_print_jobs(printers, std::chrono::milliseconds(500));
  // The list is emptied even though one command has not ended; what remains of it is the message
  // in `problems`, after that of LPT1.
  EXPECT_TRUE(printers.running.empty());
  ASSERT_EQ(printers.problems.size(), 2u);
  EXPECT_NE(printers.problems[0].find("for LPT1 ended with status 4"), std::string::npos)
      << printers.problems[0];
  EXPECT_EQ(printers.problems[1], "the print command sleep 1 for LPT2 is still running");
}

}  // namespace
}  // namespace movilex
