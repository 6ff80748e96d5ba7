// Tests of the crash-safe writer: what it refuses to replace (special files, read-only
// files, also for root), its exclusive temporary file against a planted link, the modes
// it gives, the copy under injected faults, and the removal of killed writes' leftovers.
#include <gtest/gtest.h>

#include "support/safe_file.h"
#include "test_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link is reported as a link and not as the file behind it. A missing path gives
// 0, which matches no S_IS... test, so a vanished file fails the type checks below.
mode_t mode_of(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The id of a process that has ended, for leftovers whose writer is gone.
pid_t ended_pid()
{
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test process.
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    // Until it is waited for, an ended child stays in the process table and its id still counts as
    // taken. Only after this call does the id belong to no process.
    waitpid(pid, nullptr, 0);
    return pid;
}

// It is bind that creates the file, and closing the descriptor does not remove it, so a socket
// file with no listener stays behind. The path has to fit into sun_path, because snprintf cuts a
// longer one. Returns bind's result, 0 on success.
int make_socket_file(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    int result = bind(fd, (sockaddr *)&address, sizeof address);
    close(fd);
    return result;
}

// The tests change the writer by assigning to members of the global safe_file. The defaults are
// put back both before and after the test body, so a fault set in one test does not reach the
// next, even when an ASSERT ends the body early. googletest builds a new fixture object for each
// test, so the folder is a new member each time too.
class SafeFile : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-safe-file"};
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // built on an empty folder name.
        ASSERT_FALSE(folder.path.empty());
        safe_file = safe_file_default;
    }
    void TearDown() override { safe_file = safe_file_default; }
};

// ---- what the writer refuses ----------------------------------------------------------

TEST_F(SafeFile, SpecialFilesAreRefusedAndSurvive)
{
    const std::string fifo = folder.file("pipe.pelm"), sock = folder.file("socket.pelm");
    const std::string dir = folder.file("folder.pelm"), dev = folder.file("device.pelm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(make_socket_file(sock), 0);
    fs::create_directories(dir);
    // Making a device node needs privileges. For an ordinary user this fails, and the case is
    // skipped below while /dev/null still covers character devices.
    const bool have_device = mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const std::string source = folder.file("source.pelm");
    write_text(source, "page text");
    struct {
        std::string path;
        mode_t type;
    } cases[] = {
        {"/dev/null", S_IFCHR},
        {dev, S_IFCHR},
        {fifo, S_IFIFO},
        {sock, S_IFSOCK},
        {dir, S_IFDIR},
    };
    for (auto &c : cases) {
        if (c.path == dev && !have_device)
            continue;
        SCOPED_TRACE(c.path);
        // The check, the write and the copy have to agree, each giving 1 for a refusal. The type
        // is compared afterwards, because a writer that renames a new file over the target would
        // leave a regular file there.
        EXPECT_EQ(safe_file_check_target(c.path.c_str()), 1);
        EXPECT_EQ(safe_file_write(c.path.c_str(), "x", 1), 1);
        EXPECT_EQ(safe_file_copy(source.c_str(), c.path.c_str()), 1);
        EXPECT_EQ(mode_of(c.path) & S_IFMT, c.type) << "the special file was replaced";
    }
    // Comparing the whole set of names catches a lost file as well as an extra one.
    std::set<std::string> expected = {"pipe.pelm", "socket.pelm", "folder.pelm", "source.pelm"};
    if (have_device)
        expected.insert("device.pelm");
    EXPECT_EQ(names_in(folder.path), expected) << "a temporary file was left behind";
}

// The open hook receives just a path and a mode, so the test hands it the target through this
// global.
std::string swapped_target;
// The real open comes first and the swap second. Whatever the writer looked at before opening its
// temporary file was still the regular file, so the refusal has to come from a look at the target
// taken after that.
FILE *open_then_swap_target(const char *path, const char *mode)
{
    FILE *f = safe_file_default.open(path, mode);
    unlink(swapped_target.c_str());
    mkfifo(swapped_target.c_str(), 0666);
    return f;
}

TEST_F(SafeFile, ATargetSwappedForAPipeDuringTheWriteIsNotReplaced)
{
    swapped_target = folder.file("page.pelm");
    write_text(swapped_target, "old");
    safe_file.open = open_then_swap_target;
    EXPECT_EQ(safe_file_write(swapped_target.c_str(), "new", 3), 1);
    EXPECT_TRUE(S_ISFIFO(mode_of(swapped_target)));
    // The refusal comes after the temporary file was opened, so the writer also has to remove that
    // file again.
    EXPECT_EQ(names_in(folder.path), std::set<std::string>{"page.pelm"});
}

TEST_F(SafeFile, SpecialSourcesAreRefusedWithoutBlocking)
{
    const std::string fifo = folder.file("pipe.pelm"), target = folder.file("target.pelm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    write_text(target, "kept");
    // A plain open of a pipe for reading waits for a writer, and /dev/zero has no end, so a copy
    // that did not refuse these would hang the test instead of failing it. The folder and the
    // missing name cover sources that have no text to read.
    for (const std::string &source : {fifo, std::string("/dev/zero"), folder.path, folder.file("missing")}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(safe_file_copy(source.c_str(), target.c_str()), 1);
        EXPECT_EQ(read_text(target), "kept");
    }
}

TEST_F(SafeFile, ReadOnlyFilesAreRefusedByTheirModeAlsoForRoot)
{
    // The kernel lets root write a file whatever its permission bits say, so an attempt to open it
    // would not show that it is read-only. The expected result therefore depends on the owner's
    // write bit: 0466 is refused though group and others may write, and 0200 is accepted though
    // nobody may read.
    struct {
        mode_t mode;
        uid_t owner;     // (uid_t)-1: the caller
        int refused;
    } cases[] = {
        {0444, (uid_t)-1, 1},
        {0400, (uid_t)-1, 1},
        {0466, (uid_t)-1, 1},   // others may write it, its owner may not
        {0644, (uid_t)-1, 0},
        {0200, (uid_t)-1, 0},
        {0444, 65534, 1},       // another user's read-only file
        {0644, 65534, 0},       // root may write another user's writable file
    };
    for (auto &c : cases) {
        // Giving a file to another user needs root, so these rows are skipped for an ordinary
        // user.
        if (c.owner != (uid_t)-1 && geteuid() != 0)
            continue;
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << " owner " << std::dec << (int)c.owner);
        const std::string path = folder.file("page.pelm");
        // The previous round may have left a read-only file or one with another owner. Removing it
        // gives this round a new file that belongs to the caller.
        fs::remove(path);
        write_text(path, "old");
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (c.owner != (uid_t)-1) {
            ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
        }
        EXPECT_EQ(safe_file_check_target(path.c_str()), c.refused);
        // The refused column is also the expected return value. For 0444 the check and the write
        // both give 1 and the text stays "old"; for 0644 both give 0 and the text becomes "new".
        // The mode must be unchanged in either case.
        EXPECT_EQ(safe_file_write(path.c_str(), "new", 3), c.refused);
        EXPECT_EQ(read_text(path), c.refused ? "old" : "new");
        EXPECT_EQ(mode_of(path) & 07777, c.mode) << "the file lost its mode";
        // The write ends in a rename, and a file newly made by root belongs to root. The old owner
        // survives only if the writer hands it on to the new file.
        if (c.owner != (uid_t)-1) {
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, c.owner) << "the file lost its owner";
        }
    }
}

TEST_F(SafeFile, LinksAreFollowedToTheirFileButALinkToNothingIsRefused)
{
    const std::string real = folder.file("real.pelm"), link = folder.file("link.pelm");
    write_text(real, "old");
    // An unusual mode: a new file would get 0604 only under a umask of 062, so finding it after
    // the write shows that it was taken from the old file.
    ASSERT_EQ(chmod(real.c_str(), 0604), 0);
    // The link's text is relative and counts from the folder the link is in, not from the working
    // directory of the test.
    ASSERT_EQ(symlink("real.pelm", link.c_str()), 0);
    EXPECT_EQ(safe_file_write(link.c_str(), "new", 3), 0);
    EXPECT_EQ(read_text(real), "new");
    // Renaming onto the link's own name would have replaced the link with a regular file and left
    // real.pelm with the old text.
    EXPECT_TRUE(S_ISLNK(mode_of(link)));
    EXPECT_EQ(mode_of(real) & 07777, 0604u);

    const std::string dangling = folder.file("dangling.pelm");
    ASSERT_EQ(symlink("nowhere.pelm", dangling.c_str()), 0);
    EXPECT_EQ(safe_file_write(dangling.c_str(), "x", 1), 1);
    EXPECT_TRUE(S_ISLNK(mode_of(dangling)));
    EXPECT_FALSE(fs::exists(folder.file("nowhere.pelm")));
}

TEST_F(SafeFile, WritableTestCreatesAMissingFileAndRefusesWhatTheWriterWould)
{
    const std::string fifo = folder.file("pipe.pelm"), locked = folder.file("locked.pelm");
    const std::string full = folder.file("full.pelm"), fresh = folder.file("fresh.pelm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    write_text(locked, "locked");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    write_text(full, "content");
    struct {
        std::string path;
        int result;
    } cases[] = {
        {fresh, 0}, {full, 0}, {locked, 1}, {fifo, 1}, {folder.path, 1}, {folder.file("no/such/p.pelm"), 1},
    };
    // A result of 0 means writable. The fresh name does not exist yet and is created by the call,
    // while a name inside a missing folder is refused.
    for (auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(safe_file_check_writable(c.path.c_str()), c.result);
    }
    EXPECT_EQ(read_text(fresh), "");
    // mode_of gives 0 for a missing path, so this line proves that the empty file was really made.
    EXPECT_EQ(mode_of(fresh) & S_IFMT, (mode_t)S_IFREG);
    // Testing an existing file must not truncate it.
    EXPECT_EQ(read_text(full), "content");
    EXPECT_EQ(read_text(locked), "locked");
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
}

// ---- the temporary file ---------------------------------------------------------------

unsigned char fixed_random_byte;
// Fills the whole buffer with one byte and reports success with 0. As long as that byte stays the
// same, the writer arrives at the same temporary name again.
int fixed_random(void *buffer, size_t size)
{
    memset(buffer, fixed_random_byte, size);
    return 0;
}

TEST_F(SafeFile, APlantedLinkAtTheTemporaryNameIsNeverWrittenThrough)
{
    // The test hook makes the temporary name predictable; an attacker cannot.
    safe_file.random = fixed_random;
    fixed_random_byte = 0x5a;
    const std::string target = folder.file("page.pelm"), victim = folder.file("victim");
    write_text(target, "old page");
    write_text(victim, "victim text");
    char temp[PATH_MAX];
    // The random hook has to be in place before this call. The name computed here is then the one
    // that the write and the copy below will try to create.
    ASSERT_EQ(safe_file_temp_path(target.c_str(), temp, sizeof temp), 0);
    struct {
        const char *what;
        std::string link_to;
    } cases[] = {
        {"link to a file", victim},
        {"link to nothing", folder.file("created_by_the_write")},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link of the previous round, not the file it points to. In the first round
        // there is nothing there, which is no error for fs::remove.
        fs::remove(temp);
        ASSERT_EQ(symlink(c.link_to.c_str(), temp), 0);
        // The name is taken by the link, so creating the file has to fail. Opening without
        // exclusive creation would follow the link and overwrite the victim in the first case, or
        // create the missing file in the second.
        EXPECT_EQ(safe_file_write(target.c_str(), "new page", 8), 1);
        EXPECT_EQ(safe_file_copy(victim.c_str(), target.c_str()), 1);
        EXPECT_EQ(read_text(target), "old page");
        EXPECT_EQ(read_text(victim), "victim text");
        EXPECT_FALSE(fs::exists(folder.file("created_by_the_write")));
        EXPECT_TRUE(S_ISLNK(mode_of(temp))) << "the writer removed what it had not made";
    }
    // Another name is free: the write goes through.
    fixed_random_byte = 0x33;
    EXPECT_EQ(safe_file_write(target.c_str(), "new page", 8), 0);
    EXPECT_EQ(read_text(target), "new page");
}

// Filled by recording_open and read by the test after its writes. Both lists grow together, so one
// index names the same file in each.
std::vector<std::string> opened_temps;
std::vector<mode_t> opened_modes;
FILE *recording_open(const char *path, const char *mode)
{
    FILE *f = safe_file_default.open(path, mode);
    struct stat st;
    // The mode is read from the open stream right at creation, before the writer can change it to
    // the one the finished file will have.
    if (f && fstat(fileno(f), &st) == 0) {
        opened_temps.push_back(path);
        opened_modes.push_back(st.st_mode & 07777);
    }
    return f;
}

TEST_F(SafeFile, TemporaryNamesAreFreshHiddenAndPrivate)
{
    opened_temps.clear();
    opened_modes.clear();
    safe_file.open = recording_open;
    const std::string target = folder.file("page.pelm");
    // With a umask of 077 even a careless creation mode of 0666 would come out as 0600. Clearing
    // the umask makes the recorded mode the one that the writer asked for.
    mode_t saved = umask(0);
    EXPECT_EQ(safe_file_write(target.c_str(), "one", 3), 0);
    EXPECT_EQ(safe_file_write(target.c_str(), "two", 3), 0);
    // The umask belongs to the whole process. It is restored before the ASSERT below, which could
    // leave the test early.
    umask(saved);
    ASSERT_EQ(opened_temps.size(), 2u);
    EXPECT_NE(opened_temps[0], opened_temps[1]);
    const std::string pid = "." + std::to_string(getpid()) + "-";
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(opened_temps[i]);
        EXPECT_EQ(opened_modes[i], 0600u) << "created for others to read or write";
        // A search with rfind limited to position 0 is a test for the prefix. The leading dot
        // hides the file, and the process id tells a later clean-up whose write it was.
        EXPECT_EQ(opened_temps[i].rfind(folder.file(".page.pelm") + pid, 0), 0u);
        // Behind the id come 16 characters of random name and the 4 of ".tmp". For process 4321
        // the name is 10 for ".page.pelm", 6 for ".4321-", 16 and 4, which makes 36 characters
        // after the folder.
        EXPECT_EQ(opened_temps[i].size(), folder.file(".page.pelm").size() + pid.size() + 16 + 4);
    }
    EXPECT_EQ(names_in(folder.path), std::set<std::string>{"page.pelm"});
}

TEST_F(SafeFile, NewFilesTakeTheUmaskAndOldOnesKeepTheirMode)
{
    mode_t saved = umask(027);
    const std::string fresh = folder.file("fresh.pelm"), old = folder.file("old.pelm");
    EXPECT_EQ(safe_file_write(fresh.c_str(), "x", 1), 0);
    // A new file starts from 0666, and the umask 027 takes away the group's write bit and
    // everything for others: 0666 & ~027 is 0640.
    EXPECT_EQ(mode_of(fresh) & 07777, 0640u);
    write_text(old, "old");
    ASSERT_EQ(chmod(old.c_str(), 0664), 0);
    EXPECT_EQ(safe_file_write(old.c_str(), "new", 3), 0);
    // The umask would have cleared the group's write bit and the others' read bit. Finding 0664
    // shows that the old mode was put back explicitly.
    EXPECT_EQ(mode_of(old) & 07777, 0664u);
    // A copy of a read-only template stays editable by its owner.
    const std::string source = folder.file("template.pelm"), copy = folder.file("copy.pelm");
    write_text(source, "template");
    ASSERT_EQ(chmod(source.c_str(), 0444), 0);
    EXPECT_EQ(safe_file_copy(source.c_str(), copy.c_str()), 0);
    EXPECT_EQ(read_text(copy), "template");
    // The copy gets the mode of any new file under this umask, not the source's 0444, which the
    // writer would later refuse to replace.
    EXPECT_EQ(mode_of(copy) & 07777, 0640u);
    umask(saved);
}

// ---- the copy under injected faults ---------------------------------------------------

FILE *open_fails(const char *, const char *) { errno = ENOSPC; return nullptr; }
// Reports fewer items than asked for, the way fwrite does when the disk fills up. It writes
// nothing, so the caller can notice only by comparing the count.
size_t write_short(const void *, size_t, size_t count, FILE *) { return count / 2; }
int flush_fails(FILE *) { return 1; }
// Really closes the stream before reporting the failure, so the test leaks no descriptor.
int close_fails(FILE *f) { safe_file_default.close(f); return EOF; }
int rename_fails(const char *, const char *) { errno = EIO; return -1; }
int source_fails(const char *) { errno = EACCES; return -1; }
ssize_t read_fails(int, void *, size_t) { errno = EIO; return -1; }
int random_fails(void *, size_t) { return 1; }

TEST_F(SafeFile, FailedCopyLeavesTheOldFile)
{
    struct {
        const char *step;
        // The hooks have different signatures, so a row cannot hold the replacement itself. It
        // holds a small function that makes the assignment.
        std::function<void()> fault;
    } cases[] = {
        {"open source", [] { safe_file.open_source = source_fails; }},
        {"read", [] { safe_file.read = read_fails; }},
        {"random name", [] { safe_file.random = random_fails; }},
        {"open", [] { safe_file.open = open_fails; }},
        {"write", [] { safe_file.write = write_short; }},
        {"flush", [] { safe_file.flush = flush_fails; }},
        {"close", [] { safe_file.close = close_fails; }},
        {"rename", [] { safe_file.rename = rename_fails; }},
    };
    const std::string source = folder.file("template.pelm"), target = folder.file("home.pelm");
    write_text(source, std::string(100000, 'n'));   // several reads and writes
    for (auto &c : cases) {
        SCOPED_TRACE(c.step);
        write_text(target, "old home");
        // Starting from the defaults leaves exactly one fault active in each round, and so the
        // result belongs to the step named in the trace.
        safe_file = safe_file_default;
        c.fault();
        EXPECT_EQ(safe_file_copy(source.c_str(), target.c_str()), 1);
        safe_file = safe_file_default;
        EXPECT_EQ(read_text(target), "old home");
        // Whichever step failed, the temporary file must be gone, also when it was already
        // complete and just the rename went wrong.
        EXPECT_EQ(names_in(folder.path), (std::set<std::string>{"template.pelm", "home.pelm"}));
    }
    // The same source and target succeed with the default hooks, so the failures above came from
    // the faults and not from the files.
    EXPECT_EQ(safe_file_copy(source.c_str(), target.c_str()), 0);
    EXPECT_EQ(read_text(target), std::string(100000, 'n'));
}

// ---- leftovers ------------------------------------------------------------------------

// The folders a test's check calls the program's.
std::set<std::string> folders_called_ours;
// The callback that decides whether a leftover folder may be removed. Its second parameter is the
// caller's context, which these tests leave null.
int folder_is_ours(const char *path, void *) { return folders_called_ours.count(path) ? 1 : 0; }

TEST_F(SafeFile, LeftoversOfEndedWritesAreRemoved)
{
    const std::string gone = std::to_string(ended_pid());
    // The parent process is certain to be a different one from this process, and it normally stays
    // alive while the test runs.
    const std::string alive = std::to_string(getppid());
    const std::string mine = std::to_string(getpid());
    const std::string hex = "0123456789abcdef";
    // Says what the loop below puts at the name: a regular file, a folder that the callback
    // accepts, a folder that it rejects, or a symbolic link.
    enum { FILE_ENTRY, FOLDER_OURS, FOLDER_NOT_OURS, LINK };
    struct {
        std::string name;
        int kind;
        bool removed;
    } cases[] = {
        {".home.pelm." + gone + "-" + hex + ".tmp", FILE_ENTRY, true},
        {".options.xml." + gone + "-" + hex + ".tmp", FILE_ENTRY, true},
        {".home.pelm." + mine + "-" + hex + ".tmp", FILE_ENTRY, true},   // an earlier run with our id
        {"home.pelm." + gone + ".tmp", FILE_ENTRY, true},                // the earlier writer's name
        {".Pelmora Pages." + gone + "-" + hex + ".tmp", FOLDER_OURS, true},
        {".Other Pages." + gone + "-" + hex + ".tmp", FOLDER_NOT_OURS, false},   // the user's files stay
        {".games.pelm." + gone + "-" + hex + ".tmp", LINK, false},
        {".home.pelm." + alive + "-" + hex + ".tmp", FILE_ENTRY, false}, // its writer still runs
        {".home.pelm." + gone + "-0123456789ABCDEF.tmp", FILE_ENTRY, false},
        {".home.pelm." + gone + "-" + hex + ".tmp~", FILE_ENTRY, false},
        {"notes." + gone + ".tmp", FILE_ENTRY, false},                   // not a page: the user's
        {"." + gone + "-" + hex + ".tmp", FILE_ENTRY, false},
        {"home.pelm", FILE_ENTRY, false},
    };
    folders_called_ours.clear();
    for (auto &c : cases) {
        if (c.kind == FOLDER_OURS || c.kind == FOLDER_NOT_OURS) {
            // The folder is not empty, so removing it means removing its contents first. One of
            // the two files is itself named like a leftover, yet the expected count takes the
            // folder as one.
            write_text(folder.file(c.name) + "/home.pelm", "half");
            write_text(folder.file(c.name) + "/.games.pelm." + gone + "-" + hex + ".tmp", "ha");
            if (c.kind == FOLDER_OURS)
                folders_called_ours.insert(folder.file(c.name));
        } else if (c.kind == LINK) {
            write_text(folder.file("target"), "the link's target");
            fs::create_symlink(folder.file("target"), folder.file(c.name));
        } else {
            write_text(folder.file(c.name), "x");
        }
    }
    // The expected count comes from the table, so a new row needs no change here. The rows as they
    // stand give 5: four files and one folder.
    int expected = 0;
    for (auto &c : cases)
        expected += c.removed;
    testing::internal::CaptureStderr();
    EXPECT_EQ(safe_file_remove_leftovers(folder.path.c_str(), nullptr, folder_is_ours, nullptr), expected);
    const std::string said = testing::internal::GetCapturedStderr();
    for (auto &c : cases) {
        // symlink_status looks at the link itself. A plain exists would follow it and report on
        // the target instead.
        EXPECT_EQ(fs::exists(fs::symlink_status(folder.file(c.name))), !c.removed) << c.name;
        // What is left of the program's pattern is named on standard error.
        const bool named = said.find(folder.file(c.name) + " is left as it is") != std::string::npos;
        // The message is expected only for a rejected folder or a link. Files that are kept, such
        // as the one whose writer still runs or the one with capital hex digits, must not be
        // mentioned.
        EXPECT_EQ(named, c.kind == FOLDER_NOT_OURS || c.kind == LINK) << c.name << ": " << said;
    }
    // Index 5 is the rejected folder, so rows added before it in the table would shift this check
    // to another one.
    EXPECT_EQ(read_text(folder.file(cases[5].name) + "/home.pelm"), "half");
    EXPECT_EQ(read_text(folder.file("target")), "the link's target");
}

TEST_F(SafeFile, LeftoverFoldersWithoutACheckAreLeftAlone)
{
    const std::string gone = std::to_string(ended_pid());
    const std::string name = ".Pelmora Pages." + gone + "-00112233445566ff.tmp";
    write_text(folder.file(name) + "/mine.txt", "the user's");
    testing::internal::CaptureStderr();
    // Without a callback nothing can vouch for a folder, so it is kept, named on standard error
    // and not counted, even though its name fits the pattern and its writer has ended.
    EXPECT_EQ(safe_file_remove_leftovers(folder.path.c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(folder.file(name) + " is left as it is"), std::string::npos);
    EXPECT_EQ(read_text(folder.file(name) + "/mine.txt"), "the user's");
}

TEST_F(SafeFile, LeftoversForOneNameOnly)
{
    const std::string gone = std::to_string(ended_pid());
    const std::string pages = ".Pelmora Pages." + gone + "-00112233445566ff.tmp";
    const std::string other = ".Other." + gone + "-00112233445566ff.tmp";
    fs::create_directories(folder.file(pages));
    fs::create_directories(folder.file(other));
    // The callback accepts both folders, so the name given to the call is the only reason for one
    // of them to stay. In the tests above a null name stood for any name.
    folders_called_ours = {folder.file(pages), folder.file(other)};
    EXPECT_EQ(safe_file_remove_leftovers(folder.path.c_str(), "Pelmora Pages", folder_is_ours, nullptr), 1);
    EXPECT_EQ(names_in(folder.path), std::set<std::string>{other});
}

TEST_F(SafeFile, TheTemporaryFileBeingWrittenCanBeRemoved)
{
    safe_file.write = [](const void *d, size_t s, size_t c, FILE *f) {
        // While the text goes out: the handler's call removes the file being written.
        safe_file_remove_current_temp();
        // An open stream stays usable after its file has lost its name, so this write can still
        // succeed. The failure the test expects comes from a later step.
        return safe_file_default.write(d, s, c, f);
    };
    const std::string target = folder.file("page.pelm");
    EXPECT_EQ(safe_file_write(target.c_str(), "text", 4), 1);   // nothing left to rename
    // The hook would remove the next temporary file as well, so it has to go before the second
    // write.
    safe_file = safe_file_default;
    EXPECT_EQ(names_in(folder.path), std::set<std::string>{});
    // After a finished write there is nothing to remove: the target stays.
    EXPECT_EQ(safe_file_write(target.c_str(), "text", 4), 0);
    safe_file_remove_current_temp();
    EXPECT_EQ(read_text(target), "text");
}

}  // namespace
