/*
 * Checks where window settings are kept, how they are written and which lines are accepted when
 * read back. The first test makes a round trip through keep and recall at the path rememberpath
 * gives; the second feeds recall files written by hand. Relative names such as folder are also
 * looked up under tmp, so the fixture must make tmp the current directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "remember.h"
#include "tempdirtest.h"

namespace fs = std::filesystem;

namespace {

using remember = tempdirtest;

std::string slurp(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(remember, keptandrecalled)
{
    setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    const std::string path = rememberpath("prog");
    EXPECT_EQ(path, (tmp / "config/prog/window.conf").string());
    settingstype s;
    EXPECT_FALSE(recall(path, &s)) << "nothing kept yet";
    EXPECT_EQ(s.width, 0);
    ASSERT_TRUE(keep(path, {700, 500, true, true})) << std::strerror(errno);
    EXPECT_EQ(slurp(path), "width 700\nheight 500\nfullscreen 1\ncrt 1\n");
    // No .new file may stay beside the settings, neither after this success nor after the failed
    // keep in the next test.
    EXPECT_FALSE(fs::exists(path + ".new"));
    ASSERT_TRUE(recall(path, &s));
    EXPECT_TRUE(s.width == 700 && s.height == 500 && s.fullscreen && s.crt);
    // Without XDG_CONFIG_HOME, or with one not absolute: ~/.config.
    setenv("HOME", tmp.c_str(), 1);
    // An empty value counts as not set.
    for (const char *config : {"", "relative"}) {
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(rememberpath("prog"), (tmp / ".config/prog/window.conf").string()) << config;
    }
}

// What is no setting, or out of range, is passed over; a size needs both.
TEST_F(remember, badlinesareignored)
{
    // A refused width drops the good height with it: -5 and 480 give 0 and 0. fullscreen 2 is
    // passed over, yet crt 1 after it is taken. Of two widths the later holds, and a last line
    // without a newline still counts.
    const struct {
        const char *text;
        int width, height;
        bool fullscreen, crt;
    } cases[] = {
        {"width 640\nheight 480\n", 640, 480, false, false},
        {"width 640\n", 0, 0, false, false},
        {"width -5\nheight 480\nfullscreen 2\ncrt 1\n", 0, 0, false, true},
        {"width 99999\nheight 480\n", 0, 0, false, false},
        {"width 640x\nheight 480\ncolour 3\nnonsense\n\ncrt 0\nfullscreen 1", 0, 0, true, false},
        {"width 800\nwidth 900\nheight 600\n", 900, 600, false, false},
    };
    for (const auto &c : cases) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before recall opens it.
        std::ofstream("window.conf") << c.text;
        settingstype s;
        ASSERT_TRUE(recall("window.conf", &s));
        EXPECT_TRUE(s.width == c.width && s.height == c.height && s.fullscreen == c.fullscreen && s.crt == c.crt)
            << c.text << ": " << s.width << " " << s.height << " " << s.fullscreen << " " << s.crt;
    }
    settingstype s;
    EXPECT_FALSE(recall("", &s));
    fs::create_directory("folder");
    EXPECT_FALSE(keep((tmp / "folder").string(), {1, 1, false, false})) << "a folder in the file's place";
    EXPECT_FALSE(fs::exists(tmp / "folder.new"));
    EXPECT_FALSE(keep("", {1, 1, false, false}));
}

} // namespace
