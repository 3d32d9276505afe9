// Browser tests of the web build, in headless Chromium (Debian's, found on
// PATH). Each program runs on the page while page.mouse walks a pointer
// path; after each place the canvas must equal, pixel for pixel through the
// DAC palette widened to 8 bits, the video memory that the simulated PC
// shows for the same path (tests/web/webframes). The path moves along one
// axis at a time, so a frame whose x and y reads straddle a pointer change
// sees a place the path holds anyway. Every wait is on the page's counters,
// bounded in time.
//
// Needs web/build and the native webframes (web/test makes both).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import { deflateSync, inflateSync } from "node:zlib";
import { accessSync, constants } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { blends, launch, picture, programnames } from "./chromium.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.TRAILS_WEB_SITE || path.join(repo, "build-web/site");
const webframes = process.env.TRAILS_WEBFRAMES || path.join(repo, "build-web/native/tests/web/webframes");
const pictool = process.env.TRAILS_PICTOOL || path.join(repo, "build-web/native/tools/pictool");
const WAIT = 10000; // ms for any one thing the page should do
const TEST = 120000;
const programs = programnames(site);

// Picture places (column, row), one axis changing at a time: big jumps,
// single-pixel steps, the four edges and fins or beads reaching off them.
const walk = [
    [200, 100], [200, 60], [120, 60], [120, 150], [121, 150], [121, 151],
    [40, 151], [40, 10], [300, 10], [300, 190], [319, 190], [319, 199],
    [0, 199], [0, 0], [160, 0], [160, 120], [90, 120], [90, 121], [250, 121],
    [250, 30], [100, 30],
];

function widen(v) {
    return (v << 2) | (v >> 4);
}

// The simulated PC's frames for the walk, as canvas pixels (RGBA).
// The simulated PC's DAC (768 bytes of 6-bit components) and its video
// memory at the start and after each place of the walk.
function simulated(prog) {
    const out = execFileSync(webframes, [prog, ...walk.map(([c, r]) => `${2 * c},${r}`)], {
        cwd: path.join(repo, prog),
        maxBuffer: 64 << 20,
        timeout: 60000,
    });
    assert.equal(out.length, 768 + 64000 * (walk.length + 1), "webframes output size");
    const memory = [];
    for (let f = 0; f <= walk.length; f++)
        memory.push(out.subarray(768 + f * 64000, 768 + (f + 1) * 64000));
    return { dac: out.subarray(0, 768), memory };
}

// The simulated PC's frames for the walk, as canvas pixels (RGBA).
function reference(prog) {
    const { dac, memory } = simulated(prog);
    return memory.map((mem) => {
        const rgba = Buffer.alloc(256000);
        for (let i = 0; i < 64000; i++) {
            for (let k = 0; k < 3; k++)
                rgba[4 * i + k] = widen(dac[3 * mem[i] + k]);
            rgba[4 * i + 3] = 255;
        }
        return rgba;
    });
}

function crc32(bytes) {
    let c = ~0;
    for (const b of bytes) {
        c ^= b;
        for (let k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return ~c >>> 0;
}

function pngchunk(type, data) {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "latin1");
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
}

// An RGBA PNG of w x h pixels, colour(x, y) giving each pixel's four bytes.
function rgbapng(w, h, colour) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(w, 0);
    header.writeUInt32BE(h, 4);
    header.set([8, 6, 0, 0, 0], 8);
    const rows = Buffer.alloc((4 * w + 1) * h);
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++)
            rows.set(colour(x, y), y * (4 * w + 1) + 1 + 4 * x);
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pngchunk("IHDR", header),
        pngchunk("IDAT", deflateSync(rows)), pngchunk("IEND", Buffer.alloc(0))]);
}

// A PNG file's header fields, palette and pixel rows (filter bytes and
// all), for the palette images the page saves.
function readpng(file) {
    assert.deepEqual([...file.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "PNG signature");
    const chunks = {};
    for (let at = 8; at < file.length;) {
        const n = file.readUInt32BE(at), type = file.toString("latin1", at + 4, at + 8);
        const data = file.subarray(at + 8, at + 8 + n);
        assert.equal(file.readUInt32BE(at + 8 + n), crc32(file.subarray(at + 4, at + 8 + n)), `${type} CRC`);
        chunks[type] = Buffer.concat([chunks[type] || Buffer.alloc(0), data]);
        at += 12 + n;
    }
    const h = chunks.IHDR;
    return {
        width: h.readUInt32BE(0), height: h.readUInt32BE(4), depth: h[8], type: h[9], interlace: h[12],
        palette: chunks.PLTE, rows: inflateSync(chunks.IDAT), end: "IEND" in chunks,
    };
}

function samepicture(got, want, what) {
    let bad = 0, first = "";
    for (let i = 0; i < 64000; i++) {
        if (got.compare(want, 4 * i, 4 * i + 4, 4 * i, 4 * i + 4) != 0) {
            if (!bad++)
                first = `(${i % 320}, ${Math.floor(i / 320)}) is ${[...got.subarray(4 * i, 4 * i + 4)]}, ` +
                    `wanted ${[...want.subarray(4 * i, 4 * i + 4)]}`;
        }
    }
    assert.equal(bad, 0, `${what}: ${bad} pixels differ, first ${first}`);
}

let browser, server, url;

before(async () => {
    accessSync(webframes, constants.X_OK);
    ({ browser, server, url } = await launch(site));
});

after(async () => {
    await browser?.close();
    server?.close();
});

async function open(prog, viewport = { width: 1400, height: 960 }, deviceScaleFactor = 1) {
    const context = await browser.newContext({ viewport, deviceScaleFactor });
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT);
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    await page.goto(`${url}?${prog}`);
    // The first picture, from the pointer state a mouse reset leaves.
    await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && Module.pc.ran.idle, null, { timeout: WAIT });
    return { context, page, problems };
}

// Moves the pointer to the centre of picture pixel (c, r) and waits until
// the program, with the new pointer state, has shown a new picture and gone
// idle.
async function pointat(page, c, r, moves) {
    const box = await page.locator("#screen").boundingBox();
    const repaints = await page.evaluate(() => Module.pc.repaints);
    await page.mouse.move(box.x + (c + 0.5) * box.width / 320, box.y + (r + 0.5) * box.height / 200);
    await page.waitForFunction(([n, shown]) =>
        Module.pc.ran.moves >= n && Module.pc.ran.idle && Module.pc.repaints > shown,
    [moves, repaints], { timeout: WAIT });
}

function ran(page) {
    return page.evaluate(() => Module.pc.ran);
}

// What the page shows is the picture want, sharp (blends, chromium.mjs).
async function sharpshown(page, want, what) {
    const { count, first } = await blends(page, want);
    assert.equal(count, 0, `${what}: ${count} device pixels are no colour of the picture there, first ${first}`);
}

for (const prog of programs) {
    test(`${prog}: the canvas equals the simulated PC's video memory along a pointer path`,
        { timeout: TEST }, async () => {
            const frames = reference(prog);
            const { context, page, problems } = await open(prog);
            assert.deepEqual(await ran(page), { x: 320, y: 100, buttons: 0, moves: 0, idle: true });
            samepicture(await picture(page), frames[0], `${prog} at the start`);
            for (let k = 0; k < walk.length; k++) {
                const [c, r] = walk[k];
                await pointat(page, c, r, k + 1);
                assert.deepEqual(await ran(page), { x: 2 * c, y: r, buttons: 0, moves: k + 1, idle: true });
                samepicture(await picture(page), frames[k + 1], `${prog} at (${c}, ${r})`);
            }
            await sharpshown(page, frames[walk.length], `${prog} as shown`);
            assert.deepEqual(problems, []);
            await context.close();
        });
}

test("the pointer reads as a mode-13h mouse driver reports it", { timeout: TEST }, async () => {
    // A wide window (bars left and right) and a tall one at 1.5 device
    // pixels per CSS pixel (bars above and below, fractional pixel sizes).
    for (const [viewport, dpr] of [[{ width: 1400, height: 960 }, 1], [{ width: 801, height: 977 }, 1.5]]) {
        const { context, page } = await open("fintrail", viewport, dpr);
        // The largest 4:3 box in the window, the picture in it sharp.
        const g = await page.evaluate(() => {
            const c = Module.canvas, box = c.getBoundingClientRect();
            return { w: box.width, h: box.height, cw: c.width, ch: c.height };
        });
        assert.ok(Math.abs(g.w * 3 - g.h * 4) < 4, `a 4:3 box, not ${g.w}x${g.h}`);
        assert.ok(Math.abs(g.w - viewport.width) < 1 || Math.abs(g.h - viewport.height) < 1, "the largest box");
        assert.ok(g.w <= viewport.width && g.h <= viewport.height, "inside the window");
        assert.deepEqual([g.cw, g.ch], [320, 200]);
        await sharpshown(page, await picture(page), `fintrail at ${viewport.width}x${viewport.height}`);
        const places = [[0, 0], [319, 199], [1, 198], [318, 1], [160, 100], [37, 151], [319, 0], [0, 199]];
        let moves = 0;
        for (const [c, r] of places) {
            await pointat(page, c, r, ++moves);
            const got = await ran(page);
            assert.deepEqual([got.x, got.y], [2 * c, r], `picture pixel (${c}, ${r}) at ${viewport.width}x${viewport.height}`);
        }
        // Over the bars the position clamps to the picture's edge.
        const box = await page.locator("#screen").boundingBox();
        const col = (c) => box.x + (c + 0.5) * box.width / 320;
        const row = (r) => box.y + (r + 0.5) * box.height / 200;
        const bars = [];
        if (box.x >= 4)
            bars.push([box.x / 2, row(100), 0, 100], [box.x + box.width + box.x / 2, row(0), 638, 0]);
        if (box.y >= 4)
            bars.push([col(0), box.y / 2, 0, 0], [col(160), box.y + box.height + box.y / 2, 320, 199]);
        assert.ok(bars.length > 0, "the window has bars");
        for (const [x, y, dx, dy] of bars) {
            const before = await ran(page);
            await page.mouse.move(x, y);
            await page.waitForFunction((n) => Module.pc.ran.moves > n, before.moves, { timeout: WAIT });
            const got = await ran(page);
            assert.deepEqual([got.x, got.y], [dx, dy], `over the bar at (${x}, ${y})`);
        }
        // A smaller window: the picture shown at the new size, sharp, even
        // while the program idles.
        await page.setViewportSize({ width: 500, height: 300 });
        await page.waitForFunction(() => Module.canvas.getBoundingClientRect().height == 300, null, { timeout: WAIT });
        await sharpshown(page, await picture(page), "the smaller window");
        await context.close();
    }
});

test("a still page runs the program only now and then, not at every display frame", { timeout: TEST }, async () => {
    for (const prog of programs) {
        const { context, page } = await open(prog);
        const before = await page.evaluate(() => Module.pc.runs);
        await page.waitForTimeout(2000);
        const runs = (await page.evaluate(() => Module.pc.runs)) - before;
        assert.ok(runs <= 6, `${prog}: ${runs} runs in 2 s with nothing to show`);
        await pointat(page, 80, 50, 1);
        await context.close();
    }
});

test("a click ends the program; the page says so and starts it again", { timeout: TEST }, async () => {
    for (const prog of programs) {
        const { context, page, problems } = await open(prog);
        // A press and release back to back, every time seen.
        for (let run = 0; run < 4; run++) {
            if (run > 0) {
                await page.click("#again");
                await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && trailspage.state == "running",
                    null, { timeout: WAIT });
            }
            const box = await page.locator("#screen").boundingBox();
            await page.mouse.click(box.x + box.width * (0.2 + 0.15 * run), box.y + box.height / 3);
            await page.waitForFunction(() => trailspage.state != "running", null, { timeout: WAIT });
            assert.equal(await page.evaluate(() => trailspage.state), "ended");
            assert.equal(await page.evaluate(() => Module.pc.mode), 3, "the text mode is back");
            assert.ok(await page.locator("#screen").isHidden());
            assert.match(await page.locator("#status").innerText(), new RegExp(`^${prog} has ended\\.$`));
            assert.ok(await page.locator("#again").isVisible());
        }
        assert.deepEqual(problems, []);
        await context.close();
    }
});

test("F12 and PrintScreen download the picture as a palette PNG of video memory and the DAC", { timeout: TEST },
    async () => {
        const prog = "beadtrail", places = 6;
        const { dac, memory } = simulated(prog);
        const { context, page, problems } = await open(prog);
        for (let k = 0; k < places; k++)
            await pointat(page, ...walk[k], k + 1);
        for (const [key, name] of [["F12", `${prog}-0001.png`], ["PrintScreen", `${prog}-0002.png`]]) {
            const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press(key)]);
            assert.equal(download.suggestedFilename(), name, key);
            const png = readpng(readFileSync(await download.path()));
            assert.deepEqual([png.width, png.height, png.depth, png.type, png.interlace, png.end],
                [320, 200, 8, 3, 0, true], `${key}: a 320x200 8-bit palette image`);
            assert.deepEqual([...png.palette], [...dac].map(widen), `${key}: the DAC's colours`);
            assert.equal(png.rows.length, 321 * 200);
            const indices = Buffer.alloc(64000);
            for (let r = 0; r < 200; r++) {
                assert.equal(png.rows[r * 321], 0, "rows unfiltered");
                png.rows.copy(indices, r * 320, r * 321 + 1, (r + 1) * 321);
            }
            assert.ok(indices.equals(memory[places]), `${key}: the indices are video memory`);
        }
        assert.equal(await page.evaluate(() => trailspage.state), "running", "the keys do not end the program");
        assert.deepEqual(problems, []);
        await context.close();
    });

// The frames of a GIF: its size and each image's delay, walking its blocks.
function gifframes(gif) {
    assert.equal(gif.subarray(0, 6).toString("latin1"), "GIF89a");
    const out = { width: gif.readUInt16LE(6), height: gif.readUInt16LE(8), delays: [] };
    let at = 13 + (gif[10] & 0x80 ? 3 << ((gif[10] & 7) + 1) : 0);
    const skipblocks = () => {
        while (gif[at])
            at += gif[at] + 1;
        at++;
    };
    let delay = 0;
    for (; gif[at] != 0x3b; ) {
        assert.ok(at < gif.length, "the GIF ends with its trailer");
        if (gif[at] == 0x21) {
            if (gif[at + 1] == 0xf9)
                delay = gif.readUInt16LE(at + 4);
            at += 2;
            skipblocks();
        } else {
            assert.equal(gif[at], 0x2c, "an image");
            const local = gif[at + 9] & 0x80 ? 3 << ((gif[at + 9] & 7) + 1) : 0;
            at += 10 + local + 1; // the descriptor, its palette, the code size
            skipblocks();
            out.delays.push(delay);
        }
    }
    return out;
}

test("F9 records the picture as shown into a GIF download; F10 and the box switch the CRT look, remembered",
    { timeout: TEST }, async () => {
        const prog = "fintrail";
        const { context, page, problems } = await open(prog);
        assert.ok(await page.locator("#crtlook").isVisible(), "the CRT box is there while the program runs");
        await page.keyboard.press("F9");
        await page.waitForFunction(() => /^Recording/.test(document.getElementById("note").textContent), null,
            { timeout: WAIT });
        assert.match(await page.title(), /recording/);
        for (let k = 0; k < 4; k++)
            await pointat(page, ...walk[k], k + 1);
        const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("F9")]);
        assert.equal(download.suggestedFilename(), `${prog}-0001.gif`);
        const gif = gifframes(readFileSync(await download.path()));
        assert.deepEqual([gif.width, gif.height], [320, 240]);
        // The first picture and the places' (pictures replaced within 2
        // hundredths give way to the next).
        assert.ok(gif.delays.length >= 2, `frames: ${gif.delays}`);
        assert.ok(gif.delays.every((d) => d >= 2), `no frame under 2 hundredths: ${gif.delays}`);
        assert.match(await page.locator("#note").innerText(),
            new RegExp(`^Saved ${prog}-0001\\.gif: ${gif.delays.length} frames, `));
        assert.equal(await page.title(), prog);

        const crt = () => page.evaluate(() => document.getElementById("stage").classList.contains("crt"));
        assert.equal(await crt(), false);
        await page.keyboard.press("F10");
        assert.equal(await crt(), true);
        assert.ok(await page.locator("#crt").isVisible(), "the scanlines lie over the picture");
        await page.reload();
        await page.waitForFunction(() => window.Module?.pc?.repaints > 0, null, { timeout: WAIT });
        assert.equal(await crt(), true, "remembered");
        await page.click("#crtlook");
        assert.equal(await crt(), false);
        assert.equal(await page.evaluate(() => trailspage.state), "running", "the keys and the box end nothing");
        assert.deepEqual(problems, []);
        await context.close();
    });

test("touch: a drag moves the pointer without a press, a tap ends the program", { timeout: TEST }, async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 960 }, hasTouch: true });
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT);
    const cdp = await context.newCDPSession(page);
    // Picture pixel (c, r) on the page.
    const at = async (c, r) => {
        const box = await page.locator("#screen").boundingBox();
        return { x: box.x + (c + 0.5) * box.width / 320, y: box.y + (r + 0.5) * box.height / 200 };
    };
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    // [strokes of picture pixels, where the pointer ends, whether it ends the program]
    const cases = [
        [[[60, 40], [200, 150]], [200, 150], false],
        [[[100, 100], [101, 100]], [101, 100], true],
        [[[250, 20]], [250, 20], true],
    ];
    for (const [stroke, [c, r], ends] of cases) {
        await page.goto(`${url}?fintrail`);
        await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && Module.pc.ran.idle, null, { timeout: WAIT });
        const points = [];
        for (const [sc, sr] of stroke)
            points.push(await at(sc, sr));
        await touch("touchStart", [points[0]]);
        for (const p of points.slice(1))
            await touch("touchMove", [p]);
        await page.waitForFunction(([x, y]) => Module.pc.ran.x == x && Module.pc.ran.y == y && Module.pc.ran.idle,
            [2 * c, r], { timeout: WAIT });
        assert.equal((await ran(page)).buttons, 0, `${stroke}: a finger down presses nothing`);
        await touch("touchEnd", []);
        if (ends) {
            await page.waitForFunction(() => trailspage.state == "ended", null, { timeout: WAIT });
        } else {
            const runs = await page.evaluate(() => Module.pc.runs);
            await page.waitForFunction((n) => Module.pc.runs > n + 2, runs, { timeout: WAIT });
            assert.equal(await page.evaluate(() => trailspage.state), "running", `${stroke}: the end of a drag`);
        }
    }
    await context.close();
});

test("the fullscreen button shows the stage fullscreen and does not end the program", { timeout: TEST }, async () => {
    const { context, page, problems } = await open("fintrail");
    await page.click("#full");
    await page.waitForFunction(() => document.fullscreenElement?.id == "stage", null, { timeout: WAIT });
    assert.ok(await page.locator("#full").isHidden());
    await pointat(page, 30, 170, 1);
    assert.equal(await page.evaluate(() => trailspage.state), "running");
    assert.deepEqual(problems, []);
    await context.close();
});

// Fullscreen, then the end of the program by a click or by Esc: the page
// leaves fullscreen, and its buttons after the end can be clicked.
test("the end of the program leaves fullscreen, and the buttons after it work", { timeout: TEST }, async () => {
    const { context, page, problems } = await open("fintrail");
    for (const end of ["click", "Escape"]) {
        await page.click("#full");
        await page.waitForFunction(() => document.fullscreenElement?.id == "stage", null, { timeout: WAIT });
        if (end == "click")
            await page.mouse.click(200, 200);
        else
            await page.keyboard.press(end);
        await page.waitForFunction(() => trailspage.state == "ended" && !document.fullscreenElement, null,
            { timeout: WAIT });
        await Promise.all([page.waitForEvent("load"), page.click("#again", { timeout: WAIT })]);
        await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && trailspage.state == "running", null,
            { timeout: WAIT });
    }
    assert.deepEqual(problems, []);
    await context.close();
});

// A picture the page refuses, keeps or the program refuses: each says why
// on the page.
test("too large an image, a long picture file and an empty background are told on the page", { timeout: TEST },
    async () => {
        const { context, page, problems } = await open("beadtrail");
        // Drops a file made in the page: a PNG of only a header that says
        // 30000 x 30000, or a picture file of `size` bytes, its header w x h.
        const drop = async (name, size, w, h) => {
            const files = await page.evaluateHandle(([n, size, w, h]) => {
                const bytes = new Uint8Array(size);
                if (n.endsWith(".png")) {
                    bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
                    new DataView(bytes.buffer).setUint32(16, w);
                    new DataView(bytes.buffer).setUint32(20, h);
                } else {
                    bytes.set([w, h]);
                }
                const d = new DataTransfer();
                d.items.add(new File([bytes], n, { type: n.endsWith(".png") ? "image/png" : "" }));
                return d;
            }, [name, size, w, h]);
            await page.dispatchEvent("#stage", "drop", { dataTransfer: files });
        };
        await drop("huge.png", 33, 30000, 30000);
        await page.waitForFunction(() => /^huge\.png not used: the image is 30000 x 30000, too large/.test(
            document.getElementById("note").textContent), null, { timeout: WAIT });
        // 20 MB whose first 2 + 3 x 2 bytes are all the program reads.
        await Promise.all([page.waitForEvent("load"), drop("bead.pic", 20 << 20, 3, 2)]);
        await page.waitForFunction(() => window.Module?.pc?.repaints > 0, null, { timeout: WAIT });
        assert.equal(await page.evaluate(() => Module.FS.readFile("bead.pic").length), 8);
        // A background without pixels ends the program, which says why.
        await Promise.all([page.waitForEvent("load"), drop("backg1.pic", 2, 0, 0)]);
        await page.waitForFunction(() => trailspage.state == "ended", null, { timeout: WAIT });
        assert.match(await page.locator("#output").innerText(), /a background needs at least one pixel/);
        assert.match(await page.locator("#status").innerText(), /^beadtrail ended with status 1\.$/);
        await page.evaluate(() => trailspictures.forget("beadtrail"));
        assert.deepEqual(problems, []);
        await context.close();
    });

test("a dropped PNG or picture file becomes the program's picture, converted as pictool converts it",
    { timeout: TEST }, async () => {
        accessSync(pictool, constants.X_OK);
        const dir = mkdtempSync(path.join(os.tmpdir(), "webpictures-"));
        // Smooth colours with a transparent corner; one image larger than
        // 255 x 255, which is scaled down to fit.
        const smooth = (x, y) => (x < 4 && y < 4 ? [0, 0, 0, 0] : [x * 7 % 256, y * 11 % 256, (x + y) * 3 % 256, 255]);
        const banded = (x, y) => [x % 256, 255 - (y % 256), (x * y) % 256, (x + y) % 5 ? 255 : 0];
        const pic = Buffer.from([3, 2, 9, 10, 11, 12, 13, 14]);
        // [file name, bytes, pictool options or null for a picture file, target, dither box ticked]
        const cases = [
            ["drop.png", rgbapng(40, 30, smooth), [], "bead.pic", false],
            ["backg1.png", rgbapng(64, 48, smooth), ["--dither"], "backg1.pic", true],
            ["huge.png", rgbapng(600, 300, banded), [], "bead.pic", false],
            ["Bead.pic", pic, null, "bead.pic", false],
        ];
        const { context, page, problems } = await open("beadtrail");
        try {
            assert.ok(await page.locator("#dither").isVisible(), "the boxes are there while the program runs");
            for (const [name, bytes, opts, target, dither] of cases) {
                let want = bytes;
                if (opts) {
                    writeFileSync(path.join(dir, name), bytes);
                    execFileSync(pictool, ["topic", ...opts, "--fit", path.join(dir, name), path.join(dir, "want.pic")]);
                    want = readFileSync(path.join(dir, "want.pic"));
                }
                await page.evaluate((d) => { document.getElementById("dither").checked = d; }, dither);
                const drop = await page.evaluateHandle(([b, n]) => {
                    const d = new DataTransfer();
                    d.items.add(new File([new Uint8Array(b)], n, { type: n.endsWith(".png") ? "image/png" : "" }));
                    return d;
                }, [[...bytes], name]);
                await Promise.all([page.waitForEvent("load"), page.dispatchEvent("#stage", "drop", { dataTransfer: drop })]);
                await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && trailspage.state == "running",
                    null, { timeout: WAIT });
                const got = Buffer.from(await page.evaluate((t) => [...Module.FS.readFile(t)], target));
                assert.ok(got.equals(want), `${name}: ${target} is ${got.length} bytes, pictool made ${want.length}`);
                assert.match(await page.locator("#note").innerText(), new RegExp(`^${target.replace(".", "\\.")}: \\d+ x \\d+, `));
            }
            // What is no picture is refused with a note; the program runs on.
            const junk = await page.evaluateHandle(() => {
                const d = new DataTransfer();
                d.items.add(new File(["not a picture"], "notes.txt", { type: "text/plain" }));
                return d;
            });
            await page.dispatchEvent("#stage", "drop", { dataTransfer: junk });
            await page.waitForFunction(() => /^notes\.txt not used: /.test(document.getElementById("note").textContent),
                null, { timeout: WAIT });
            assert.equal(await page.evaluate(() => trailspage.state), "running");
            // After the end, the shipped pictures come back.
            const box = await page.locator("#screen").boundingBox();
            await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
            await page.waitForFunction(() => trailspage.state == "ended", null, { timeout: WAIT });
            await Promise.all([page.waitForEvent("load"), page.click("#shipped")]);
            await page.waitForFunction(() => window.Module?.pc?.repaints > 0, null, { timeout: WAIT });
            const shipped = readFileSync(path.join(repo, "beadtrail/bead.pic"));
            assert.ok(Buffer.from(await page.evaluate(() => [...Module.FS.readFile("bead.pic")])).equals(shipped));
            assert.deepEqual(problems, []);
        } finally {
            await context.close();
            rmSync(dir, { recursive: true, force: true });
        }
    });
