// fanlines - a program of one's own on the trails layer: a fan of lines in
// a ramp of 64 colours of its own, and the mouse drawing lines through the
// ramp over it. A click ends it.
//
// Each frame makes three status reads: the button test, then the pointer's
// column and row.
#include <trails/draw.h>
#include <trails/options.h>
#include <trails/screen.h>

namespace {

constexpr int16_t RAMP = 64;     // DAC registers of the ramp
constexpr int16_t RAMPFROM = 16; // the first of them

void drawfan()
{
    // Blue to yellow; the registers below and above keep the default palette.
    for (int16_t i = 0; i < RAMP; i++)
        palette(static_cast<int16_t>(RAMPFROM + i), static_cast<int8_t>(i), static_cast<int8_t>(i),
                static_cast<int8_t>(RAMP - 1 - i));
    for (int16_t i = 0; i < RAMP; i++)
        line(SCREENW / 2, SCREENH - 1, static_cast<int16_t>(i * (SCREENW - 1) / (RAMP - 1)), 0,
             static_cast<uint8_t>(RAMPFROM + i), WRITESET);
    // A frame in the default palette's white.
    line(0, 0, SCREENW - 1, 0, 15, WRITESET);
    line(0, SCREENH - 1, SCREENW - 1, SCREENH - 1, 15, WRITESET);
}

} // namespace

int main(int argc, char **argv)
{
    int status;
    if (!startoptions(argc, argv, "fanlines", "A fan of lines in a ramp of colours; the mouse draws through it.",
                      &status))
        return status;
    const uint8_t was = csmode();
    initscrn(GRAPHICSMODE);
    drawfan();
    initmouse();
    int16_t x = mousex(), y = mousey();
    while (buttonpressed()) {
    }
    uint8_t colour = 0;
    while (!buttonpressed()) {
        const int16_t nx = mousex(), ny = mousey();
        if (nx != x || ny != y) {
            line(x, y, nx, ny, static_cast<uint8_t>(RAMPFROM + colour), WRITEXOR);
            colour = static_cast<uint8_t>((colour + 1) % RAMP);
        }
        x = nx;
        y = ny;
    }
    initscrn(static_cast<int8_t>(was));
    while (buttonpressed()) {
    }
    return 0;
}
