// How both tools treat the name they write to: links, devices, FIFOs,
// standard output, existing files' mode, owner and hard links, and what
// is left when a run fails or is interrupted.
#include <gtest/gtest.h>

#include <csignal>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "toolstest.h"

extern char **environ;

namespace {

using output = scratch;

// Counts the files in the folder besides the tool's output and error.
const std::string others = "ls -a | grep -vxc 'stdout\\|stderr\\|\\.\\|\\.\\.'";

// A command of each tool that writes its output to the name that follows.
const char *const writers[] = {
    PICTOOL " topng " PICDIR "/bead.pic ",
    TRAILREC " fintrail --frames 2 -o ",
};

// A shell test that a file holds a PNG or a GIF.
std::string made(const std::string &name)
{
    return "head -c 4 " + name + " | grep -q 'PNG\\|GIF8'";
}

TEST_F(output, whatthenamestandsfor)
{
    const bool root = geteuid() == 0;
    const struct {
        const char *what;
        std::string setup; // shell commands run first
        std::string dest;
        std::string check; // shell commands that must succeed afterwards
        bool needsroot;
    } cases[] = {
        {"a new file", "", "new.out", made("new.out") + " && test $(stat -c %a new.out) = 644", false},
        {"a symlink: its target is written, the link stays", "echo old >target.out && ln -s target.out link.out",
         "link.out", "test -L link.out && " + made("target.out"), false},
        {"a symlink into another folder", "mkdir sub && ln -s sub/t.out link.out && ln -s ../link.out sub/back.out",
         "sub/back.out", "test -L link.out && test -L sub/back.out && " + made("sub/t.out"), false},
        {"a dangling symlink makes its target", "ln -s fresh.out link.out", "link.out",
         "test -L link.out && " + made("fresh.out"), false},
        {"an existing file keeps its mode", "echo old >keep.out && chmod 604 keep.out", "keep.out",
         "test $(stat -c %a keep.out) = 604 && " + made("keep.out"), false},
        {"an existing file keeps its owner", "echo old >keep.out && chown 65534:65534 keep.out && chmod 640 keep.out",
         "keep.out", "test $(stat -c %u:%g:%a keep.out) = 65534:65534:640 && " + made("keep.out"), true},
        {"a hard link stays one file with its twin", "echo old >a.out && ln a.out b.out", "a.out",
         "test $(stat -c %i:%h a.out) = $(stat -c %i:%h b.out) && " + made("b.out"), false},
        {"standard output", "", "- >piped.out", made("piped.out"), false},
        // A name of an open descriptor is written through it: after what
        // the file held, and into a pipe.
        {"/dev/stdout appends", "(echo before >log.out)", "/dev/stdout >>log.out",
         "test \"$(head -1 log.out)\" = before && tail -c +8 log.out | head -c 4 | grep -q 'PNG\\|GIF8'", false},
        {"/dev/stdout into a pipe", "", "/dev/stdout | cat >piped.out", made("piped.out"), false},
        {"/dev/fd/N", "(echo before >fd.out)", "/dev/fd/5 5>>fd.out",
         "test \"$(head -1 fd.out)\" = before && tail -c +8 fd.out | head -c 4 | grep -q 'PNG\\|GIF8'", false},
        {"/dev/stdout amid a group's output", "", "/dev/stdout; echo after) >group.out 2>group.err; (true",
         "test \"$(tail -c 6 group.out)\" = after && " + made("group.out"), false},
        {"/proc/self/fd/N", "", "/proc/self/fd/1 | cat >piped.out", made("piped.out"), false},
        {"a FIFO stays a FIFO", "mkfifo f.out && (cat f.out >got.out &)", "f.out",
         // The reader in the background may take a moment to write.
         "test -p f.out && for i in $(seq 50); do " + made("got.out") + " && break; sleep 0.1; done && " +
             made("got.out"),
         false},
        {"a device stays a device", "mknod null.out c 1 3", "null.out", "test -c null.out", true},
        {"a 254-character name", "", std::string(250, 'n') + ".out", made(std::string(250, 'n') + ".out"), false},
    };
    for (const char *w : writers)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w) + ": " + c.what);
            if (c.needsroot && !root)
                continue;
            std::filesystem::remove_all(dir);
            std::filesystem::create_directory(dir);
            if (!c.setup.empty()) {
                ASSERT_EQ(tool(c.setup), 0) << err;
            }
            EXPECT_EQ(tool("(" + std::string(w) + c.dest + ")"), 0) << err;
            EXPECT_EQ(tool(c.check), 0);
            EXPECT_EQ(tool("! ls -a | grep '\\.[[:alnum:]]\\{6\\}$'"), 0) << "a temporary file was left: " << out;
        }
}

TEST_F(output, refusedoutputsleaveeverythingasitwas)
{
    const struct {
        const char *dest;
        const char *says;
    } cases[] = {
        {"full.out", "No space left on device"},
        {"sub", "Is a directory"},
        {"sub/", "Is a directory"},
        {"new/", "Is a directory"},
        {"nodir/x.out", "No such file or directory"},
        {"file.out/x.out", "Not a directory"},
        {"loop.out", "Too many levels of symbolic links"},
    };
    for (const char *w : writers)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w) + c.dest);
            std::filesystem::remove_all(dir);
            std::filesystem::create_directory(dir);
            // A full disk, as a device of the test's own when root, so that a
            // fault cannot replace the system's.
            ASSERT_EQ(tool(std::string(geteuid() == 0 ? "mknod full.out c 1 7" : "ln -s /dev/full full.out") +
                           " && mkdir sub && echo good >file.out && ln -s loop.out loop.out"),
                      0);
            EXPECT_EQ(tool(w + std::string(c.dest)), 1);
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
            EXPECT_EQ(tool("test -z \"$(ls sub)\" && test \"$(cat file.out)\" = good && " + others), 0);
            EXPECT_EQ(out, "4\n");
        }
}

// A failed run leaves an existing file, and its hard-linked twin, as they
// were.
TEST_F(output, afailedrunkeepstheoldfile)
{
    ASSERT_EQ(tool("echo good >a.out && ln a.out b.out && echo 5 5 >path.txt && echo 1 2 3 4 >bad.txt"), 0);
    for (const char *cmd : {PICTOOL " topng missing.pic a.out", PICTOOL " topic path.txt a.out",
                            TRAILREC " fintrail --path bad.txt -o a.out"}) {
        EXPECT_EQ(tool(cmd), 1) << cmd;
        EXPECT_EQ(tool("(cat a.out b.out && " + others + ")"), 0);
        EXPECT_EQ(out, "good\ngood\n4\n") << cmd;
    }
}

// As a user without root's rights: a writable file in a folder that takes
// no new file is written in place; a file that is not the user's to write
// stays as it was, whoever may replace it in its folder.
TEST_F(output, asanotheruser)
{
    const std::string as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (geteuid() != 0 || tool(as + PICTOOL " --version") != 0)
        GTEST_SKIP() << "needs root, and the tools where another user can run them";
    const struct {
        const char *dest;
        const char *tmpdir;
        int status;
        const char *says;  // in the message, or "" on success
        const char *check; // shell test afterwards
    } cases[] = {
        {"locked/mine.out", "tmp", 0, "",
         "test $(stat -c %U locked/mine.out) = nobody && head -c 4 locked/mine.out | grep -q 'PNG\\|GIF8'"},
        {"locked/new.out", "tmp", 1, "Permission denied", "test ! -e locked/new.out"},
        {"open/theirs.out", "tmp", 1, "Permission denied",
         "test \"$(stat -c %U open/theirs.out):$(cat open/theirs.out)\" = root:old"},
        // The user's own file, but write-protected, as the shell refuses it.
        {"open/readonly.out", "tmp", 1, "open/readonly.out: Permission denied",
         "test \"$(stat -c %a open/readonly.out):$(cat open/readonly.out)\" = 444:old"},
        {"locked", "tmp", 1, "Is a directory", "true"},
        // The message names the temporary folder that is missing.
        {"locked/mine.out", "gone", 1, "/gone/: No such file or directory (the temporary folder",
         "test \"$(cat locked/mine.out)\" = old"},
    };
    for (const char *w : writers)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w) + c.dest);
            std::filesystem::remove_all(dir);
            std::filesystem::create_directory(dir);
            ASSERT_EQ(tool("(chmod 755 . && mkdir -m 755 locked open tmp && chmod 777 tmp && chown nobody open && "
                           "echo old >locked/mine.out && chown nobody locked/mine.out && echo old >open/theirs.out && "
                           "echo old >open/readonly.out && chown nobody open/readonly.out && chmod 444 "
                           "open/readonly.out)"),
                      0);
            EXPECT_EQ(tool("TMPDIR=$PWD/" + std::string(c.tmpdir) + " " + as + w + c.dest), c.status) << err;
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(tool(c.check), 0);
            EXPECT_EQ(tool("(ls -A tmp locked open | grep -c XXXXXX\\|\\.out\\.)"), 1)
                << "a temporary file was left: " << out;
        }
}

// A link in a sticky folder that anyone may write to is followed only
// when it is the user's own or the folder owner's, as the kernel follows
// links there: another user's link to a file of root's leaves that file.
TEST_F(output, linksinsharedfolders)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own links as other users";
    const struct {
        const char *what;
        const char *owners; // of the folder and of the link in it
        int status;
    } cases[] = {
        {"another user's link", "root nobody", 1},
        {"the user's own link", "nobody root", 0},
        {"the folder owner's link", "nobody nobody", 0},
    };
    for (const char *w : writers)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w) + c.what);
            std::filesystem::remove_all(dir);
            std::filesystem::create_directory(dir);
            ASSERT_EQ(tool("(set -- " + std::string(c.owners) +
                           " && mkdir -m 1777 shared && chown $1 shared && echo old >target.out && "
                           "ln -s ../target.out shared/link.out && chown -h $2 shared/link.out)"),
                      0);
            EXPECT_EQ(tool(w + std::string("shared/link.out")), c.status) << err;
            if (c.status) {
                EXPECT_NE(err.find("shared/link.out: Permission denied"), std::string::npos) << err;
                EXPECT_EQ(tool("test \"$(cat target.out)\" = old && test -L shared/link.out"), 0);
            } else {
                EXPECT_EQ(tool(made("target.out") + " && test -L shared/link.out"), 0);
            }
            EXPECT_EQ(tool("ls -A shared | grep -vx link.out"), 1) << "a temporary file was left: " << out;
        }
}

// Runs argv with the signals' default actions, and sends sig once its
// temporary file appears; gives the wait status.
int interrupt(const std::string &folder, const std::vector<std::string> &args, int sig)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (failed)
        return -1;
    for (int tries = 0; tries < 2000; tries++) {
        bool seen = false;
        for (const auto &e : std::filesystem::directory_iterator(folder))
            seen |= e.path().filename().string().rfind("o.gif.", 0) == 0;
        if (seen)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Every signal that ends the process by default, sent or raised by a
// limit, removes the temporary file, and the process ends by it.
TEST_F(output, asignalremovesthetemporaryfile)
{
    const rlimit nocore = {0, 0}; // SIGQUIT's core would land in the build folder
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &nocore), 0);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
                          SIGVTALRM, SIGRTMIN}) {
        SCOPED_TRACE(sig);
        const int status =
            interrupt(dir, {TRAILREC, "fintrail", "--frames", "100000", "--scale", "8", "-o", file("o.gif")}, sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
    }
    const struct {
        const char *limit;
        int sig;
    } limits[] = {
        {"ulimit -Sf 64", SIGXFSZ}, // in blocks of 512 bytes
        {"ulimit -St 1", SIGXCPU},  // in seconds of processor time (at the hard limit, SIGKILL)
    };
    for (const auto &l : limits) {
        EXPECT_EQ(tool(std::string("(") + l.limit + "; exec " TRAILREC " fintrail --frames 100000 --scale 8 -o o.gif)"),
                  128 + l.sig)
            << l.limit;
        EXPECT_EQ(tool(others), 1) << l.limit;
        EXPECT_EQ(out, "0\n") << l.limit;
    }
}

// A hard-linked file is rewritten in place, and until the new content is
// whole its names show the old: on a disk with no room for the new
// content, and when a signal comes during the copy.
TEST_F(output, hardlinkskeeptheiroldcontent)
{
    if (geteuid() != 0 || tool("mkdir disk && mount -t tmpfs -o size=512k tmpfs disk") != 0)
        GTEST_SKIP() << "needs root, to mount a small disk";
    const struct unmount {
        std::string at;
        ~unmount() { EXPECT_EQ(std::system(("umount -l '" + at + "'").c_str()), 0); }
    } mounted{file("disk")};
    const std::string big = TRAILREC " fintrail --frames 60 --scale 4 -o ";
    ASSERT_EQ(tool(big + "new.gif && " TRAILREC " fintrail --frames 2 -o old.gif"), 0) << err;
    // The disk keeps room for the new content once, in the temporary file,
    // not twice.
    ASSERT_EQ(tool("(cp old.gif disk/a.gif && ln disk/a.gif disk/b.gif && "
                   "free=$(df --output=avail -B1 disk | tail -1) && "
                   "head -c $((free - $(stat -c %s new.gif) - 16384)) /dev/zero >disk/filler)"),
              0);
    EXPECT_EQ(tool(big + "disk/a.gif"), 1);
    EXPECT_EQ(err, "trailrec: disk/a.gif: No space left on device\n");
    EXPECT_EQ(tool("cmp old.gif disk/a.gif && cmp old.gif disk/b.gif && ls disk | grep -vx 'a.gif\\|b.gif\\|filler'"),
              1)
        << out;
    // A new file that does not fit is not left at all; the message names it.
    ASSERT_EQ(tool("(head -c 32768 /dev/zero >disk/filler2)"), 0);
    EXPECT_EQ(tool(big + "disk/c.gif"), 1);
    EXPECT_EQ(err, "trailrec: disk/c.gif: No space left on device\n");
    EXPECT_EQ(tool("ls disk | grep -vx 'a.gif\\|b.gif\\|filler2\\?'"), 1) << out;

    if (tool("strace -o /dev/null true") != 0)
        GTEST_SKIP() << "strace cannot run here, to hold the copy long enough for a signal";
    // Each write of the copy (at an offset, as only the copy writes) is
    // held a while; SIGTERM comes at the first.
    ASSERT_EQ(tool("cp old.gif a.gif && ln a.gif b.gif"), 0);
    tool("(strace -o trace -e trace=pwrite64 -e inject=pwrite64:delay_enter=200000 " + big + "a.gif & s=$!; " +
         "for i in $(seq 200); do grep -qs pwrite64 trace && break; sleep 0.05; done; "
         "kill -TERM $(cat /proc/$s/task/$s/children); wait $s)");
    EXPECT_EQ(tool("grep -q pwrite64 trace && grep -q 'killed by SIGTERM' trace"), 0) << "held and ended by it";
    EXPECT_EQ(tool("cmp new.gif a.gif && cmp new.gif b.gif && " + others), 0) << out;
    EXPECT_EQ(out, "6\n") << "no temporary file beside new, old, a, b, disk and trace";
}

// Standard error closed at start is not taken by the output, whose
// content stays what it is with standard error open; what the tools print
// on standard output and cannot write there ends in an error.
TEST_F(output, closedorfullstandarddescriptors)
{
    spill("bead.pic", {17, 19, 1, 2, 3}); // short: beadtrail says so on standard error
    ASSERT_EQ(tool(TRAILREC " beadtrail --frames 3 -o open.gif"), 0);
    ASSERT_NE(err.find("bead.pic"), std::string::npos) << err;
    EXPECT_EQ(tool("(" TRAILREC " beadtrail --frames 3 -o closed.gif 2>&-) && cmp open.gif closed.gif"), 0);
    const struct {
        const char *cmd;
        const char *says;
    } cases[] = {
        {PICTOOL " --help", "pictool: standard output: "},
        {PICTOOL " --version", "pictool: standard output: "},
        {PICTOOL " info bead.pic", "pictool: standard output: "},
        {PICTOOL " topng bead.pic -", "pictool: standard output: "},
        {TRAILREC " --help", "trailrec: standard output: "},
        {TRAILREC " --version", "trailrec: standard output: "},
        {TRAILREC " fintrail --frames 2 -o -", "trailrec: standard output: "},
    };
    for (const auto &c : cases)
        for (const char *to : {">/dev/full", ">&-"}) {
            SCOPED_TRACE(std::string(c.cmd) + to);
            EXPECT_EQ(tool(std::string("(") + c.cmd + " " + to + ")"), 1);
            const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
            EXPECT_EQ(last.find(c.says), 0u) << err;
        }
}

TEST_F(output, outofmemoryisoneline)
{
    if (TOOLS_SANITIZED)
        GTEST_SKIP() << "the sanitizers' shadow memory does not fit a small address space";
    png_image big{};
    big.version = PNG_IMAGE_VERSION;
    big.width = big.height = 4000;
    big.format = PNG_FORMAT_GRAY;
    const std::vector<uint8_t> grey(4000 * 4000, 128);
    ASSERT_TRUE(png_image_write_to_file(&big, file("big.png").c_str(), 0, grey.data(), 0, nullptr));
    const struct {
        const char *cmd;
        const char *says;
    } cases[] = {
        {"ulimit -v 10000; " TRAILREC " fintrail --frames 5 --scale 8 -o o.gif", "trailrec: out of memory\n"},
        {"ulimit -v 30000; " PICTOOL " topic --fit big.png o.pic", "pictool: out of memory\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tool(c.cmd), 1) << c.cmd;
        EXPECT_EQ(err, c.says);
        EXPECT_EQ(tool(others), 0);
        EXPECT_EQ(out, "1\n") << "only big.png";
    }
}

// Every address-space limit, from one the dynamic loader cannot start in
// to one the run fits in: the run, one line and status 1, or the loader's
// own one line and 127; never a signal (a thrown bad_alloc needs memory
// too) and never a failure without a word (the settling run of a
// recording silences standard error).
TEST_F(output, everymemorylimitendswithaline)
{
    if (TOOLS_SANITIZED)
        GTEST_SKIP() << "the sanitizers' shadow memory does not fit a small address space";
    const char *const cmds[] = {
        TRAILREC " beadtrail --frames 5 -o o.gif",
        PICTOOL " info " PICDIR "/bead.pic",
    };
    for (const char *cmd : cmds)
        for (int kb = 3000; kb <= 12000; kb += 100) {
            const std::string run = "ulimit -v " + std::to_string(kb) + "; " + cmd;
            const int status = tool(run);
            const bool oneline = !err.empty() && err.find('\n') == err.size() - 1;
            EXPECT_TRUE(status == 0 || ((status == 1 || status == 127) && oneline))
                << run << ": " << status << " " << err;
        }
}

} // namespace
