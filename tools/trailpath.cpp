/*
 * Builds lists of pointer samples from a formula for a named shape, from a text file, or from
 * points joined by straight lines. For a file, readlines gathers characters into a linetype
 * through addchar and hands each finished line to addsample, with limits on the file's size, its
 * lines and its samples. readpath and joinpath return false with the reason in err; shapepath
 * returns false alone, for a name it does not know.
 */
#include "trailpath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// A sample takes a few dozen characters; more before a '#' is no sample.
constexpr std::size_t LINEMAX = 80;

// One line's text before any '#', blanks squeezed to one space.
struct linetype {
    std::string text;
    bool comment = false;
};

// Adds a character of the line; false once the line is too long for a sample.
bool addchar(linetype *line, char c)
{
    if (c == '#')
        line->comment = true;
    if (line->comment)
        return true;
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    if (blank && (line->text.empty() || line->text.back() == ' '))
        return true;
    // A NUL becomes '?' because addsample reads the text as a C string and would stop there,
    // accepting "10 20" with a NUL and junk after it.
    line->text += blank ? ' ' : c == 0 ? '?' : c;
    return line->text.size() <= LINEMAX;
}

// A line's sample; false for a line that holds none (blank: true, nothing
// added) or a malformed one (false).
bool addsample(const std::string &text, std::vector<pathpoint> *path)
{
    long v[3] = {0, 0, 0};
    int got = 0;
    const char *p = text.c_str();
    // p moves on only past a number that was read, so a failed one stays in front of it and the
    // check below refuses the line: "10 20 x" ends with got 2 and p before the x.
    for (char *end; got < 3; got++, p = end) {
        errno = 0;
        v[got] = std::strtol(p, &end, 10);
        if (end == p || errno)
            break;
    }
    while (*p == ' ')
        p++;
    if (got == 0 && *p == 0)
        return true;
    // A fourth number is still at p and fails here. The ranges are tested before the casts, which
    // could otherwise change the values.
    if (got < 2 || *p != 0 || v[0] < 0 || v[0] >= SCREENW || v[1] < 0 || v[1] >= SCREENH || v[2] < 0 || v[2] > 0xffff)
        return false;
    path->push_back({static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<uint16_t>(v[2])});
    return true;
}

std::string at(const char *file, long number, const char *what)
{
    return std::string(file) + (number ? ":" + std::to_string(number) : "") + ": " + what;
}

// Reads the open file's lines into path; false with err set.
bool readlines(std::FILE *fp, const char *file, std::vector<pathpoint> *path, std::string *err)
{
    const char *bad = "expected \"x y [buttons]\" with x 0..319, y 0..199";
    linetype line;
    long number = 1, total = 0;
    char buf[65536];
    std::size_t n;
    do {
        n = std::fread(buf, 1, sizeof buf, fp);
        if (std::ferror(fp)) { // errno is the read's only until the next call
            *err = at(file, 0, std::strerror(errno));
            return false;
        }
        total += static_cast<long>(n);
        if (total > PATHFILEMAX) {
            *err = at(file, 0, "longer than any path file (64 MiB)");
            return false;
        }
        // The extra step at i == n ends a line only when nothing was read, at the end of the file,
        // so a last line without a newline still counts. After any other chunk it does nothing,
        // and line carries over to the next read.
        for (std::size_t i = 0; i <= n; i++) {
            const bool end = i == n ? n == 0 : buf[i] == '\n';
            if (!end) {
                if (i < n && !addchar(&line, buf[i])) {
                    *err = at(file, number, bad);
                    return false;
                }
                continue;
            }
            if (!addsample(line.text, path)) {
                *err = at(file, number, bad);
                return false;
            }
            if (static_cast<long>(path->size()) > MAXFRAMES) {
                *err = at(file, number, "more than 100000 samples");
                return false;
            }
            line = linetype();
            number++;
        }
    } while (n > 0);
    if (path->empty()) {
        *err = at(file, 0, "no samples");
        return false;
    }
    return true;
}

} // namespace

bool shapepath(const char *name, long n, std::vector<pathpoint> *path)
{
    const bool circle = !std::strcmp(name, "circle");
    if (!circle && std::strcmp(name, "figure8") != 0)
        return false;
    path->clear();
    // Stops at n - 1 because sample n would equal sample 0 and stand twice in a repeated path. The
    // circle starts at (160, 30) and passes (244, 100) a quarter of the way round.
    for (long k = 0; k < n; k++) {
        const double t = 2 * PI * static_cast<double>(k) / static_cast<double>(n);
        // Screen pixels are 1.2 times as tall as wide: 84 across and 70 down
        // look alike.
        const double x = circle ? 160 + 84 * std::sin(t) : 160 + 120 * std::sin(t);
        const double y = circle ? 100 - 70 * std::cos(t) : 100 + 60 * std::sin(2 * t);
        path->push_back({static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y)), 0});
    }
    return true;
}

std::string shapenames()
{
    return "circle and figure8";
}

bool readpath(const char *file, std::vector<pathpoint> *path, std::string *err)
{
    std::FILE *fp = std::fopen(file, "rb");
    if (!fp) {
        *err = at(file, 0, std::strerror(errno));
        return false;
    }
    path->clear();
    const bool ok = readlines(fp, file, path, err);
    std::fclose(fp);
    return ok;
}

bool joinpath(const std::vector<pathpoint> &points, int step, std::vector<pathpoint> *path, std::string *err)
{
    // points and path must be different vectors, or this would empty both.
    path->clear();
    for (std::size_t i = 0; i < points.size(); i++) {
        const pathpoint a = i ? points[i - 1] : points[0], b = points[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        // From (0, 0) to (30, 40) with step 20, the distance 50 gives n = 3: (10, 13), (20, 27),
        // then the point itself. Two equal points give n = 1, so a repeated point still adds a
        // sample.
        const long n = step && i ? std::max(1L, static_cast<long>(std::ceil(std::hypot(dx, dy) / step))) : 1;
        if (static_cast<long>(path->size()) + n > MAXFRAMES) {
            *err = "more than 100000 frames once the points are joined; a longer --step makes fewer";
            return false;
        }
        for (long k = 1; k < n; k++) {
            const double t = static_cast<double>(k) / static_cast<double>(n);
            path->push_back(
                {static_cast<int16_t>(a.x + std::lround(dx * t)), static_cast<int16_t>(a.y + std::lround(dy * t)), 0});
        }
        path->push_back(b);
        if (b.buttons)
            break;
    }
    return true;
}
