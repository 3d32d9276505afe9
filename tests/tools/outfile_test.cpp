// How both tools treat the name they write to: links, devices, FIFOs,
// standard output, existing files' mode, owner and hard links, and what
// is left when a run fails or is interrupted.
#include <gtest/gtest.h>

#include <csignal>
#include <png.h>
#include <spawn.h>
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
        int status;
        const char *says;  // in the message, or "" on success
        const char *check; // shell test afterwards
    } cases[] = {
        {"locked/mine.out", 0, "",
         "test $(stat -c %U locked/mine.out) = nobody && head -c 4 locked/mine.out | grep -q 'PNG\\|GIF8'"},
        {"locked/new.out", 1, "Permission denied", "test ! -e locked/new.out"},
        {"open/theirs.out", 1, "Permission denied",
         "test \"$(stat -c %U open/theirs.out):$(cat open/theirs.out)\" = root:old"},
        {"locked", 1, "Is a directory", "true"},
    };
    for (const char *w : writers)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w) + c.dest);
            std::filesystem::remove_all(dir);
            std::filesystem::create_directory(dir);
            ASSERT_EQ(tool("(chmod 755 . && mkdir -m 755 locked open tmp && chmod 777 tmp && chown nobody open && "
                           "echo old >locked/mine.out && chown nobody locked/mine.out && echo old >open/theirs.out)"),
                      0);
            EXPECT_EQ(tool("TMPDIR=$PWD/tmp " + as + w + c.dest), c.status) << err;
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(tool(c.check), 0);
            EXPECT_EQ(tool("(ls -A tmp locked open | grep -c XXXXXX\\|\\.out\\.)"), 1)
                << "a temporary file was left: " << out;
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

TEST_F(output, asignalremovesthetemporaryfile)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const int status =
            interrupt(dir, {TRAILREC, "fintrail", "--frames", "100000", "--scale", "8", "-o", file("o.gif")}, sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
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
