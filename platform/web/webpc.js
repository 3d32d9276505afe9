// webpc.js - the page's side of the web backend (webpc.cpp), linked into
// each program as an emscripten --js-library: the canvas, the page's input
// events, and the wait that returns to the browser. The backend calls:
//   webstart(videomem, dac, graphicsmode)  once: Module.pc, the listeners;
//                 `graphicsmode` is the number of mode 13h
//   webmode(m)    the mode set (Module.onmode hears of it)
//   webrecordstart(ok), webrecording(file, frames)  a recording started;
//                 one ended, its GIF in the module's file `file`
//   webreset()    a mouse reset: the pointer unplaced until it moves
//   webshow(picture, x, y, w, h)  puts that rectangle of the 320x200 RGBA
//                 picture onto the canvas
//   webwait(x, y, buttons, idle, idlewait, out)  records the finished run,
//                 waits (for input first, at most idlewait ms, when idle),
//                 and fills the pointer record at `out` (webpc.cpp's
//                 webpointer, ten 32-bit fields in its order)
// The pointer is handed over as the page sees it: the centre of the
// pointer's device pixel and the canvas's box, both in 1/PLACEUNIT device
// pixels; the backend maps them to the picture with the window's rule.
mergeInto(LibraryManager.library, {
    webstart: function(videomem, dac, graphicsmode) {
        var PLACEUNIT = 256;
        var pc = Module.pc = {
            videomem: videomem,
            dac: dac,
            graphicsmode: graphicsmode,
            repaints: 0,
            runs: 0,
            busy: 0,
            resumed: performance.now(),
            mode: 3,
            mouse: {placed: 0, x: 0, y: 0, left: 0, top: 0, width: 0, height: 0, held: 0, pressed: 0, moves: 0},
            ran: {x: 320, y: 100, buttons: 0, moves: 0, idle: false},
            taken: 0,
        };
        // Puts the rectangle x, y, w, h of the picture (an ImageData of
        // 320x200) onto the page's canvas; all of it when the canvas is new.
        pc.draw = function(image, x, y, w, h) {
            var c = Module.canvas;
            if (!c || pc.mode != pc.graphicsmode)
                return;
            if (c.width != 320 || c.height != 200) {
                c.width = 320;
                c.height = 200;
                c.style.imageRendering = "pixelated";
                x = y = 0;
                w = 320;
                h = 200;
            }
            c.getContext("2d").putImageData(image, 0, 0, x, y, w, h);
        };
        // The pointer's place: the centre of its device pixel and the box,
        // which only the page knows at the moment of the event (fractional
        // CSS edges, the device pixel ratio).
        function place(e) {
            var c = Module.canvas;
            if (!c)
                return;
            var box = c.getBoundingClientRect();
            if (box.width < 1 || box.height < 1)
                return;
            var d = window.devicePixelRatio || 1, u = PLACEUNIT;
            var now = {
                placed: 1,
                x: (2 * Math.floor(e.clientX * d) + 1) * u / 2,
                y: (2 * Math.floor(e.clientY * d) + 1) * u / 2,
                left: Math.round(box.left * d * u),
                top: Math.round(box.top * d * u),
                width: Math.round(box.width * d * u),
                height: Math.round(box.height * d * u),
            };
            var m = pc.mouse, moved = false;
            for (var k in now)
                if (m[k] != now[k]) {
                    m[k] = now[k];
                    moved = true;
                }
            if (moved)
                m.moves++;
        }
        function buttons(e) {
            var m = pc.mouse, now = e.buttons & 7;
            m.pressed |= now & ~m.held;
            m.held = now;
        }
        function graphics() {
            return pc.mode == pc.graphicsmode;
        }
        function wake() {
            if (pc.wake)
                pc.wake();
        }
        // A finger moves the pointer and presses nothing; lifted again
        // within SLOP CSS pixels of where it came down it is a click (a tap),
        // otherwise the end of a drag.
        var SLOP = 10, touch = null;
        function touched(e) {
            return e.pointerType == "touch";
        }
        // Presses on the page's own controls are theirs, not the mouse's.
        function control(e) {
            return e.target && e.target.closest && e.target.closest("button, a, input, label");
        }
        window.addEventListener("pointermove", function(e) {
            place(e);
            if (touched(e)) {
                if (touch && Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > SLOP)
                    touch.drag = true;
            } else {
                buttons(e);
            }
            wake();
        });
        window.addEventListener("pointerdown", function(e) {
            if (control(e))
                return;
            place(e);
            if (touched(e))
                touch = {x: e.clientX, y: e.clientY, drag: false};
            else
                buttons(e);
            wake();
            if (graphics()) {
                if (e.target.setPointerCapture)
                    e.target.setPointerCapture(e.pointerId);
                e.preventDefault();
            }
        });
        window.addEventListener("pointerup", function(e) {
            if (touched(e)) {
                if (touch && !touch.drag && !control(e))
                    pc.mouse.pressed |= 1;
                touch = null;
            } else {
                buttons(e);
            }
            wake();
        });
        function release() {
            pc.mouse.held = 0;
            wake();
        }
        window.addEventListener("pointercancel", function() {
            touch = null;
            release();
        });
        window.addEventListener("blur", release);
        window.addEventListener("contextmenu", function(e) {
            if (graphics())
                e.preventDefault();
        });
        // The picture as it is now: its 64000 colour indices and the DAC's 256
        // colours widened to 8 bits (768 bytes).
        function picture() {
            var dac = HEAPU8.subarray(pc.dac, pc.dac + 768), palette = new Uint8Array(768);
            for (var i = 0; i < 768; i++)
                palette[i] = (dac[i] << 2) | (dac[i] >> 4);
            return {indices: HEAPU8.slice(pc.videomem, pc.videomem + 64000), palette: palette};
        }
        // F12 or PrintScreen hands the picture to the page (Module.onpicture),
        // which saves it; some systems give PrintScreen only as a key release.
        var printdown = false;
        function snapshot(e) {
            e.preventDefault();
            if (Module.onpicture)
                Module.onpicture(picture());
        }
        window.addEventListener("keydown", function(e) {
            if (!graphics())
                return;
            if (e.key == "Escape") {
                pc.mouse.pressed |= 1;
                wake();
            } else if (e.key == "F9") {
                e.preventDefault();
                if (!e.repeat) {
                    pc.recordasked = 1;
                    wake();
                }
            } else if (e.key == "F12" || e.key == "PrintScreen") {
                printdown = e.key == "PrintScreen";
                if (!e.repeat)
                    snapshot(e);
            }
        });
        window.addEventListener("keyup", function(e) {
            if (graphics() && e.key == "PrintScreen" && !printdown)
                snapshot(e);
            printdown = false;
        });
    },

    webmode: function(m) {
        Module.pc.mode = m;
        if (Module.onmode)
            Module.onmode(m);
    },

    // The recording's GIF, out of the module's file system to the page.
    webrecording: function(file, frames) {
        var path = UTF8ToString(file);
        var bytes = Module.FS.readFile(path);
        Module.FS.unlink(path);
        if (Module.onrecording)
            Module.onrecording(bytes, frames);
    },

    webrecordstart: function(ok) {
        if (Module.onrecordstart)
            Module.onrecordstart(!!ok);
    },

    webreset: function() {
        Module.pc.mouse.placed = 0;
    },

    webshow: function(picture, x, y, w, h) {
        var pc = Module.pc, image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, picture, 256000), 320, 200);
        pc.draw(image, x, y, w, h);
        pc.repaints++;
    },

    webwait: function(x, y, buttons, idle, idlewait, out) {
        return Asyncify.handleAsync(async function() {
            var pc = Module.pc, m = pc.mouse;
            pc.busy += performance.now() - pc.resumed;
            pc.ran = {x: x, y: y, buttons: buttons, moves: pc.taken, idle: !!idle};
            if (idle && m.moves == pc.taken && !m.pressed && m.held == (buttons & 7)) {
                await new Promise(function(resolve) {
                    var timer = setTimeout(resolve, idlewait);
                    pc.wake = function() {
                        clearTimeout(timer);
                        resolve();
                    };
                });
                pc.wake = null;
            }
            await new Promise(function(resolve) { requestAnimationFrame(resolve); });
            pc.runs++;
            pc.resumed = performance.now();
            var fields = [m.placed, m.x, m.y, m.left, m.top, m.width, m.height, m.held, m.pressed, pc.recordasked | 0];
            HEAP32.set(fields, out >> 2);
            m.pressed = 0;
            pc.recordasked = 0;
            pc.taken = m.moves;
        });
    },
});
