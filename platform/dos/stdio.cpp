// stdio.cpp - the few stdio and POSIX file routines the programs use, on
// DOS file handles: fopen (reading only), fgetc, fread, fclose; printf,
// fprintf, snprintf, fputs and puts with %s %c %d %i %u %x and the l
// length, fflush and ferror; stat (through a directory search) and
// strerror. Text written to the console gets DOS line ends.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "dos.h"

namespace {

constexpr int NFILES = 8;
constexpr int BUFSIZE = 128;

// What a FILE * points at; the C library's own record is never used.
struct filetype {
    uint16_t handle;
    bool open;
    bool console; // \n goes out as \r\n
    uint16_t pos, len;
    unsigned char buf[BUFSIZE];
    bool failed; // a write fell short: ferror and fflush say so
};

filetype files[NFILES] = {
    {0, true, true, 0, 0, {}, false}, {1, true, true, 0, 0, {}, false}, {2, true, true, 0, 0, {}, false}};

filetype *fileof(FILE *f)
{
    return reinterpret_cast<filetype *>(f);
}

FILE *asfile(filetype *f)
{
    return reinterpret_cast<FILE *>(f);
}

int errnofor(uint32_t doserror)
{
    switch (doserror) {
    case 2:
    case 3:
    case 18: return ENOENT;
    case 4: return EMFILE;
    case 5: return EACCES;
    case 12: return EINVAL;
    default: return EIO;
    }
}

// DOS read (3Fh) or write (40h) of n bytes, in pieces that fit one
// segment; the bytes moved, or -1 with errno set.
long transfer(uint8_t fn, uint16_t handle, void *data, std::size_t n)
{
    auto *p = static_cast<unsigned char *>(data);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t piece = n - done < 0x8000 ? n - done : 0x8000;
        regstype r = regsfor(static_cast<uint16_t>(fn << 8));
        r.bx = handle;
        r.cx = static_cast<uint32_t>(piece);
        r.ds = farseg(p + done);
        r.dx = faroff(p + done);
        dosint(0x21, &r);
        if (r.flags & CARRY) {
            errno = errnofor(r.ax & 0xffff);
            return -1;
        }
        done += r.ax & 0xffff;
        if ((r.ax & 0xffff) < piece)
            break;
    }
    return static_cast<long>(done);
}

void writeall(filetype *f, const char *s, std::size_t n)
{
    if (transfer(0x40, f->handle, const_cast<char *>(s), n) != static_cast<long>(n))
        f->failed = true;
}

void writeout(filetype *f, const char *s, std::size_t n)
{
    if (!f->console) {
        writeall(f, s, n);
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= n; i++) {
        if (i < n && s[i] != '\n')
            continue;
        writeall(f, s + start, i - start);
        if (i < n)
            writeall(f, "\r\n", 2);
        start = i + 1;
    }
}

// Formatted output goes to a buffer, which, when it belongs to a file, is
// written out whenever it fills.
struct sinktype {
    char *buf;
    std::size_t cap, used, total;
    filetype *file;
};

void put(sinktype &s, char c)
{
    s.total++;
    if (s.file && s.used == s.cap) {
        writeout(s.file, s.buf, s.used);
        s.used = 0;
    }
    if (s.used < s.cap)
        s.buf[s.used++] = c;
}

void putpadded(sinktype &s, const char *text, std::size_t len, int width, bool left)
{
    for (int i = static_cast<int>(len); !left && i < width; i++)
        put(s, ' ');
    for (std::size_t i = 0; i < len; i++)
        put(s, text[i]);
    for (int i = static_cast<int>(len); left && i < width; i++)
        put(s, ' ');
}

// One conversion after its '%': flags, width, length.
struct convtype {
    bool left, islong;
    int width;
};

const char *readconv(const char *fmt, convtype *cv)
{
    cv->left = *fmt == '-';
    if (cv->left)
        fmt++;
    cv->width = 0;
    while (*fmt >= '0' && *fmt <= '9')
        cv->width = cv->width * 10 + (*fmt++ - '0');
    cv->islong = false;
    while (*fmt == 'l') {
        cv->islong = true;
        fmt++;
    }
    return fmt;
}

// %d %i (signed), %u, %x of v, which holds the argument as read.
void putnumber(sinktype &s, char conv, long v, const convtype &cv)
{
    const bool sign = conv == 'd' || conv == 'i';
    const unsigned base = conv == 'x' ? 16 : 10;
    unsigned long u = sign && v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    if (!cv.islong && !sign)
        u = static_cast<unsigned>(v);
    char num[12];
    char *end = num + sizeof num, *p = end;
    do {
        *--p = "0123456789abcdef"[u % base];
        u /= base;
    } while (u);
    if (sign && v < 0)
        *--p = '-';
    putpadded(s, p, static_cast<std::size_t>(end - p), cv.width, cv.left);
}

void format(sinktype &s, const char *fmt, va_list ap)
{
    for (; *fmt; fmt++) {
        if (*fmt != '%') {
            put(s, *fmt);
            continue;
        }
        convtype cv;
        fmt = readconv(fmt + 1, &cv);
        switch (*fmt) {
        case 's': {
            const char *text = va_arg(ap, const char *);
            text = text ? text : "(null)";
            putpadded(s, text, std::strlen(text), cv.width, cv.left);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(ap, int));
            putpadded(s, &c, 1, cv.width, cv.left);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x': putnumber(s, *fmt, cv.islong ? va_arg(ap, long) : va_arg(ap, int), cv); break;
        case '%': put(s, '%'); break;
        default: return; // unknown conversions end the output
        }
    }
}

int printto(filetype *f, const char *fmt, va_list ap)
{
    char buf[BUFSIZE];
    sinktype s{buf, sizeof buf, 0, 0, f};
    format(s, fmt, ap);
    writeout(f, buf, s.used);
    return static_cast<int>(s.total);
}

} // namespace

extern "C" {

FILE *stdout = asfile(&files[1]);
FILE *stderr = asfile(&files[2]);

int vsnprintf(char *buf, std::size_t size, const char *fmt, va_list ap)
{
    sinktype s{buf, size ? size - 1 : 0, 0, 0, nullptr};
    format(s, fmt, ap);
    if (size)
        buf[s.used] = 0;
    return static_cast<int>(s.total);
}

int snprintf(char *buf, std::size_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

int vfprintf(FILE *f, const char *fmt, va_list ap)
{
    return printto(fileof(f), fmt, ap);
}

int fprintf(FILE *f, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = printto(fileof(f), fmt, ap);
    va_end(ap);
    return n;
}

int printf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = printto(fileof(stdout), fmt, ap);
    va_end(ap);
    return n;
}

int fputs(const char *text, FILE *f)
{
    writeout(fileof(f), text, std::strlen(text));
    return 0;
}

// Writes go straight to the handle: there is nothing to flush, only a
// failure to report.
int fflush(FILE *f)
{
    return fileof(f)->failed ? EOF : 0;
}

int ferror(FILE *f)
{
    return fileof(f)->failed;
}

int puts(const char *text)
{
    fputs(text, stdout);
    return fputs("\n", stdout);
}

FILE *fopen(const char *name, const char *mode)
{
    if (mode[0] != 'r' || std::strchr(mode, '+')) {
        errno = EINVAL;
        return nullptr;
    }
    filetype *f = nullptr;
    for (filetype &slot : files)
        if (!slot.open && !f)
            f = &slot;
    if (!f) {
        errno = EMFILE;
        return nullptr;
    }
    regstype r = regsfor(0x3d00); // open for reading
    r.ds = farseg(name);
    r.dx = faroff(name);
    dosint(0x21, &r);
    if (r.flags & CARRY) {
        errno = errnofor(r.ax & 0xffff);
        return nullptr;
    }
    *f = filetype{static_cast<uint16_t>(r.ax), true, false, 0, 0, {}, false};
    return asfile(f);
}

int fclose(FILE *file)
{
    filetype *f = fileof(file);
    regstype r = regsfor(0x3e00);
    r.bx = f->handle;
    dosint(0x21, &r);
    f->open = false;
    return r.flags & CARRY ? EOF : 0;
}

std::size_t fread(void *data, std::size_t size, std::size_t count, FILE *file)
{
    filetype *f = fileof(file);
    const std::size_t want = size * count;
    if (want == 0)
        return 0;
    auto *d = static_cast<unsigned char *>(data);
    std::size_t got = f->len - f->pos < want ? f->len - f->pos : want;
    std::memcpy(d, f->buf + f->pos, got);
    f->pos = static_cast<uint16_t>(f->pos + got);
    if (got < want) {
        const long n = transfer(0x3f, f->handle, d + got, want - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
    return got / size;
}

int fgetc(FILE *file)
{
    filetype *f = fileof(file);
    if (f->pos == f->len) {
        const long n = transfer(0x3f, f->handle, f->buf, BUFSIZE);
        f->pos = 0;
        f->len = static_cast<uint16_t>(n > 0 ? n : 0);
        if (f->len == 0)
            return EOF;
    }
    return f->buf[f->pos++];
}

int stat(const char *name, struct stat *st)
{
    // Find first (4Eh) fills the disk transfer area: attribute at 15h,
    // size at 1Ah. Directories, hidden and system files are included.
    static unsigned char dta[128];
    regstype r = regsfor(0x1a00);
    r.ds = farseg(dta);
    r.dx = faroff(dta);
    dosint(0x21, &r);
    r = regsfor(0x4e00);
    r.cx = 0x16;
    r.ds = farseg(name);
    r.dx = faroff(name);
    dosint(0x21, &r);
    if (r.flags & CARRY) {
        errno = errnofor(r.ax & 0xffff);
        return -1;
    }
    std::memset(st, 0, sizeof *st);
    st->st_mode = (dta[0x15] & 0x10) ? S_IFDIR | 0755 : S_IFREG | 0644;
    uint32_t size;
    std::memcpy(&size, dta + 0x1a, 4);
    st->st_size = static_cast<off_t>(size);
    return 0;
}

char *strerror(int e)
{
    switch (e) {
    case 0: return const_cast<char *>("Success");
    case ENOENT: return const_cast<char *>("No such file or directory");
    case EIO: return const_cast<char *>("Input/output error");
    case ENOMEM: return const_cast<char *>("Cannot allocate memory");
    case EACCES: return const_cast<char *>("Permission denied");
    case ENOTDIR: return const_cast<char *>("Not a directory");
    case EISDIR: return const_cast<char *>("Is a directory");
    case EINVAL: return const_cast<char *>("Invalid argument");
    case EMFILE: return const_cast<char *>("Too many open files");
    default: return const_cast<char *>("Unknown error");
    }
}

} // extern "C"
