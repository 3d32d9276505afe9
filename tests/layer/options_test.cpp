/*
 * Runs the command-line reader of options.h over null-terminated argument lists held as constants.
 * argv() puts a program name in front of a list, and each test passes the resulting vector's size
 * and data to readoptions or startoptions. Tables pair the lists with the fields, return value,
 * status and printed text expected of them. The tests share the lists but no changing state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "options.h"

namespace {

// bad stands for a non-null result of readoptions, whose text is not compared. A scale of 0 is
// expected both when none was given and when one was refused, so only bad tells the two apart.
struct parsed {
    const char *const *args;
    bool help, version, fullscreen;
    int16_t scale;
    bool bad;
    int16_t unknowns;
};

// The null that ends a list is what argv() stops at; a list without it would be read past its end.
const char *const none[] = {nullptr};
const char *const help[] = {"--help", nullptr};
const char *const shorthelp[] = {"-h", nullptr};
const char *const version[] = {"--version", nullptr};
const char *const full[] = {"--fullscreen", nullptr};
const char *const scale2[] = {"--scale", "2", nullptr};
const char *const scale3eq[] = {"--scale=3", nullptr};
const char *const scalemost[] = {"--scale", "16", nullptr};
// The later --scale wins, 2 over 4, and the --fullscreen between them still counts.
const char *const scalelast[] = {"--scale", "4", "--fullscreen", "--scale=2", nullptr};
// Three are counted as unknown: -x, --helpme and --scaled, since a known name with letters added
// is not that option. foo and 2 have no dash and are not counted.
const char *const unknown[] = {"-x", "foo", "--helpme", "--scaled", "2", "--fullscreen", nullptr};
const char *const scale0[] = {"--scale", "0", nullptr};
const char *const scale17[] = {"--scale", "17", nullptr};
const char *const scalemissing[] = {"--scale", nullptr};
const char *const scaleempty[] = {"--scale=", nullptr};
const char *const scaletail[] = {"--scale", "2x", nullptr};
// strtol by itself would take a leading sign or space, so this list and the next ask for a
// stricter reading: digits only.
const char *const scalesign[] = {"--scale", "+2", nullptr};
const char *const scalespace[] = {"--scale", " 2", nullptr};
// More than 64 bits can hold; it must be refused, not wrapped or cut to the limit.
const char *const scalehuge[] = {"--scale", "99999999999999999999", nullptr};
// The word after --scale is used up as its value even when it looks like an option, so fullscreen
// stays false here.
const char *const scaleeatsnext[] = {"--scale", "--fullscreen", nullptr};
// Reading goes on after a bad value, so help is set as well as the error reported.
const char *const badwithhelp[] = {"--scale", "x", "--help", nullptr};
// After -- nothing is an option, so --help has no effect and -x is not counted; a lone - is not
// counted either.
const char *const afterend[] = {"-", "--", "--help", "-x", nullptr};
// Ten options, two more than the eight startoptions names one by one. -h is left out because it
// asks for help.
const char *const manyunknown[] = {"-a", "-b", "-c", "-d", "-e", "-f", "-g", "-i", "-j", "-k", nullptr};

// The result holds pointers, not copies of the text, and no closing null, so its size has to go
// along as argc.
std::vector<const char *> argv(const char *const *args)
{
    std::vector<const char *> v = {"prog"};
    for (; *args; args++)
        v.push_back(*args);
    return v;
}

TEST(options, readstheknownandignorestherest)
{
    const parsed cases[] = {
        {none, false, false, false, 0, false, 0},         {help, true, false, false, 0, false, 0},
        {shorthelp, true, false, false, 0, false, 0},     {version, false, true, false, 0, false, 0},
        {full, false, false, true, 0, false, 0},          {scale2, false, false, false, 2, false, 0},
        {scale3eq, false, false, false, 3, false, 0},     {scalemost, false, false, false, 16, false, 0},
        {scalelast, false, false, true, 2, false, 0},     {unknown, false, false, true, 0, false, 3},
        {scale0, false, false, false, 0, true, 0},        {scale17, false, false, false, 0, true, 0},
        {scalemissing, false, false, false, 0, true, 0},  {scaleempty, false, false, false, 0, true, 0},
        {scaletail, false, false, false, 0, true, 0},     {scalesign, false, false, false, 0, true, 0},
        {scalespace, false, false, false, 0, true, 0},    {scalehuge, false, false, false, 0, true, 0},
        {scaleeatsnext, false, false, false, 0, true, 0}, {badwithhelp, true, false, false, 0, true, 0},
        {afterend, false, false, false, 0, false, 0},     {manyunknown, false, false, false, 0, false, 10},
    };
    for (const parsed &c : cases) {
        const std::vector<const char *> v = argv(c.args);
        std::string line;
        for (const char *a : v)
            line += std::string(a) + " ";
        optionstype o;
        const char *bad = readoptions(static_cast<int>(v.size()), v.data(), &o);
        EXPECT_EQ(o.help, c.help) << line;
        EXPECT_EQ(o.version, c.version) << line;
        EXPECT_EQ(o.fullscreen, c.fullscreen) << line;
        EXPECT_EQ(o.scale, c.scale) << line;
        EXPECT_EQ(bad != nullptr, c.bad) << line;
        EXPECT_EQ(o.unknowns, c.unknowns) << line;
    }
}

// crt has three values: -1 when neither option was given, which keeps that case apart from the 0
// of --no-crt. With both given the later one wins.
TEST(options, crtonoroffornotsaid)
{
    const char *const crt[] = {"--crt", nullptr}, *const nocrt[] = {"--no-crt", nullptr},
                      *const both[] = {"--crt", "--no-crt", nullptr};
    const struct {
        const char *const *args;
        int8_t crt;
    } cases[] = {{none, -1}, {crt, 1}, {nocrt, 0}, {both, 0}, {full, -1}};
    for (const auto &c : cases) {
        const std::vector<const char *> v = argv(c.args);
        optionstype o;
        readoptions(static_cast<int>(v.size()), v.data(), &o);
        EXPECT_EQ(o.crt, c.crt) << (c.args[0] ? c.args[0] : "no arguments");
        EXPECT_EQ(o.unknowns, 0);
    }
}

TEST(options, startsaysandstopsorgoeson)
{
    // out and err must match the whole of what was printed, so an empty pattern demands silence.
    // (.|\n)* is used to span lines, as a dot alone does not match a newline. In the last row help
    // outranks the bad scale: usage is printed, status is 0 and no error appears.
    struct {
        const char *const *args;
        bool goon;
        int status;
        const char *out; // a pattern
        const char *err;
    } cases[] = {
        {none, true, 0, "", ""},
        {unknown, true, 0, "",
         "prog: ignoring unknown option -x\nprog: ignoring unknown option --helpme\n"
         "prog: ignoring unknown option --scaled\n"},
        {manyunknown, true, 0, "",
         "prog: ignoring unknown option -a\n(.|\n)*prog: ignoring unknown option -i\n"
         "prog: ignoring 2 more unknown options\n"},
        {shorthelp, false, 0, "Usage: (.|\n)*-h, --help(.|\n)*", ""},
        {help, false, 0,
         "Usage: prog \\[--fullscreen\\] \\[--scale N\\] \\[--crt \\| --no-crt\\]\nThe "
         "summary\\.\n(.|\n)*--version(.|\n)*",
         ""},
        {version, false, 0, "prog [0-9]+\\.[0-9]+\\.[0-9]+\n", ""},
        {scale0, false, 2, "", "prog: --scale needs a whole number from 1 to 16\n"},
        {badwithhelp, false, 0, "Usage: (.|\n)*", ""},
    };
    for (const auto &c : cases) {
        const std::vector<const char *> v = argv(c.args);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // No row expects -1, so a startoptions that leaves the status unset fails, even where it
        // says to go on.
        int status = -1;
        const bool goon = startoptions(static_cast<int>(v.size()), v.data(), "prog", "The summary.", &status);
        // Both captures end before the checks, so the next round can begin its own.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(goon, c.goon) << (c.args[0] ? c.args[0] : "no arguments");
        EXPECT_EQ(status, c.status) << (c.args[0] ? c.args[0] : "no arguments");
        EXPECT_TRUE(std::regex_match(out, std::regex(c.out))) << out;
        EXPECT_TRUE(std::regex_match(err, std::regex(c.err))) << err;
    }
}

} // namespace
