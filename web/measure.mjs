// measure.mjs - figures of the web build in headless Chromium (a
// measurement, not a test):
//
//   node web/measure.mjs [SITE]     SITE: build-web/site by default
//
// For each program on its page, for a peer page that shows a 320x200
// picture the plainest way (one putImageData per display frame that has a
// new pointer, the canvas stretched by the browser, so not sharp), and for
// the same page drawing nothing (its animation-frame loop and the pointer
// events alone: the floor of any page that follows the pointer), in one run:
// - the CPU share of the renderer process (and of the whole browser) with
//   the pointer still, and while it moves on a circle at 60 moves a second;
// - the program's runs (returns from the browser's animation frame) per
//   second, and pictures shown per second, in both phases;
// - while moving, the latency from each pointer event (its time stamp) to
//   the canvas drawn from a run that saw it: p10, median, p90;
// - the share of a core the program spends in its runs while moving
//   (presenting included);
// - at the end, the share of the box's pixels shown sharp: no blend of the
//   picture's colours.
// Web/build makes the site; web/test installs playwright-core.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { blends, launch, programnames } from "./tests/chromium.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const site = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const VIEW = { width: 1400, height: 960 };
const SETTLE = 3000, PHASE = 6000; // ms
const RATE = 60; // pointer moves a second

// The peer: the pointer's place drawn into a 320x200 palette picture,
// converted and put on a canvas once per display frame after a move.
const peer = (draw) => `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="screen" width="320" height="200" style="display:block;width:1280px;height:960px"></canvas>
<script>
const c = document.getElementById("screen"), g = c.getContext("2d");
const image = g.createImageData(320, 200), rgba = new Uint32Array(image.data.buffer);
const mem = new Uint8Array(64000), colours = new Uint32Array(256);
for (let i = 0; i < 256; i++) colours[i] = 0xff000000 | (i * 0x010101);
const pc = window.peerpc = { repaints: 0, runs: 0, taken: 0, mouse: { moves: 0, x: 0, y: 0 } };
let shownmoves = -1;
addEventListener("pointermove", (e) => { pc.mouse.moves++; pc.mouse.x = e.clientX / 4 | 0; pc.mouse.y = e.clientY / 4.8 | 0; });
function frame() {
    pc.runs++;
    if (${draw} && pc.mouse.moves != shownmoves) {
        shownmoves = pc.taken = pc.mouse.moves;
        mem.fill(0);
        for (let y = Math.max(0, pc.mouse.y - 8); y < Math.min(200, pc.mouse.y + 8); y++)
            mem.fill(40, y * 320 + Math.max(0, pc.mouse.x - 8), y * 320 + Math.min(320, pc.mouse.x + 8));
        for (let i = 0; i < 64000; i++) rgba[i] = colours[mem[i]];
        g.putImageData(image, 0, 0);
        pc.repaints++;
        pc.drawn && pc.drawn();
    }
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>`;

// Hooks counting the page's pointer events and canvas pictures.
function instrument() {
    const pc = window.Module ? Module.pc : window.peerpc;
    const m = window.measured = { events: [], shows: [] };
    // After the page's own listener: the event's time and the pointer
    // changes counted with it.
    addEventListener("pointermove", (e) => m.events.push([e.timeStamp, performance.now(), pc.mouse.moves]));
    const record = () => m.shows.push([performance.now(), pc.taken]);
    if (window.Module) {
        const draw = pc.draw;
        pc.draw = function (...args) {
            draw(...args);
            record();
        };
    } else {
        pc.drawn = record;
    }
}

function counters() {
    const pc = window.Module ? Module.pc : window.peerpc;
    return { repaints: pc.repaints, runs: pc.runs ?? NaN, busy: pc.busy ?? NaN, now: performance.now() };
}

async function cputimes(cdp) {
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    const sum = { renderer: 0, all: 0 };
    for (const p of processInfo) {
        sum.all += p.cpuTime;
        if (p.type == "renderer")
            sum.renderer += p.cpuTime;
    }
    return { ...sum, wall: performance.now() };
}

function share(a, b, key) {
    return (100 * 1000 * (b[key] - a[key])) / (b.wall - a.wall);
}

function quantile(sorted, q) {
    if (!sorted.length)
        return NaN;
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// Latency of each event that changed the pointer, to the first picture
// drawn by a run that had taken that change: from the event's time stamp
// (when the browser got it) and from its handling on the page.
function latencies(m) {
    const stamp = [], handled = [];
    let e = 0, before = m.events.length ? m.events[0][2] - 1 : 0;
    for (const [at, taken] of m.shows) {
        for (; e < m.events.length && m.events[e][2] <= taken; e++) {
            if (m.events[e][2] > before) {
                stamp.push(at - m.events[e][0]);
                handled.push(at - m.events[e][1]);
            }
            before = m.events[e][2];
        }
    }
    const up = (a, b) => a - b;
    return { stamp: stamp.sort(up), handled: handled.sort(up) };
}

// Sharpness: the share of the box's shown pixels that are no blend of
// the picture's colours (blends, tests/chromium.mjs).
async function sharpness(page) {
    const pic = Buffer.from(await page.evaluate(() =>
        [...document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 200).data]));
    const { count, pixels } = await blends(page, pic);
    return 100 - (100 * count) / pixels;
}

async function phase(page, cdp, body) {
    const c0 = await page.evaluate(counters), t0 = await cputimes(cdp);
    await body();
    const c1 = await page.evaluate(counters), t1 = await cputimes(cdp);
    const seconds = (c1.now - c0.now) / 1000;
    return {
        renderer: share(t0, t1, "renderer"),
        all: share(t0, t1, "all"),
        runs: (c1.runs - c0.runs) / seconds,
        pictures: (c1.repaints - c0.repaints) / seconds,
        busy: (c1.busy - c0.busy) / seconds / 10,
    };
}

async function measure(browser, cdp, url, name, draw = true) {
    const context = await browser.newContext({ viewport: VIEW });
    const page = await context.newPage();
    if (url) {
        await page.goto(url);
        await page.waitForFunction(() => window.Module?.pc?.repaints > 0, null, { timeout: 20000 });
    } else {
        await page.setContent(peer(draw));
    }
    const box = await page.locator("#screen").boundingBox();
    const at = (i) => {
        const a = (2 * Math.PI * i) / (2 * RATE);
        return [box.x + box.width * (0.5 + 0.25 * Math.sin(a)), box.y + box.height * (0.5 - 0.25 * Math.cos(a))];
    };
    await page.mouse.move(...at(0));
    await page.waitForTimeout(SETTLE);
    await page.evaluate(instrument);
    const still = await phase(page, cdp, () => page.waitForTimeout(PHASE));
    // Moves sent at their times without waiting for each to be handled, as
    // a mouse sends them.
    const input = await context.newCDPSession(page);
    const moving = await phase(page, cdp, async () => {
        const start = performance.now(), sent = [];
        for (let i = 1; performance.now() - start < PHASE; i++) {
            const wait = start + (i * 1000) / RATE - performance.now();
            if (wait > 0)
                await new Promise((r) => setTimeout(r, wait));
            const [x, y] = at(i);
            sent.push(input.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y }));
        }
        await Promise.all(sent);
        await page.waitForTimeout(100);
    });
    const lat = latencies(await page.evaluate(() => window.measured));
    const sharp = await sharpness(page);
    await context.close();
    return { name, still, moving, lat, sharp };
}

const fmt = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : "-");
const spread = (a) => [0.1, 0.5, 0.9].map((q) => fmt(quantile(a, q), 2)).join(" / ");

const { browser, server, url } = await launch(site);
try {
    const cdp = await browser.newBrowserCDPSession();
    const rows = [];
    for (const prog of programnames(site))
        rows.push(await measure(browser, cdp, `${url}?${prog}`, prog));
    rows.push(await measure(browser, cdp, null, "peer page"));
    rows.push(await measure(browser, cdp, null, "frame loop only", false));
    console.log(`viewport ${VIEW.width}x${VIEW.height}, ${RATE} pointer moves a second, ${PHASE / 1000} s a phase\n`);
    console.log("| | renderer CPU, still | all, still | runs/s, still | renderer CPU, moving | all, moving | " +
        "runs/s, moving | pictures/s, moving | handled to canvas, p10 / median / p90 (ms) | " +
        "event time stamp to canvas | events | in runs, moving | pixels shown sharp |");
    console.log("|---|---|---|---|---|---|---|---|---|---|---|---|---|");
    for (const r of rows) {
        console.log(`| ${r.name} | ${fmt(r.still.renderer, 2)} % | ${fmt(r.still.all, 2)} % | ${fmt(r.still.runs)} | ` +
            `${fmt(r.moving.renderer)} % | ${fmt(r.moving.all)} % | ${fmt(r.moving.runs)} | ${fmt(r.moving.pictures)} | ` +
            `${spread(r.lat.handled)} | ${spread(r.lat.stamp)} | ${r.lat.stamp.length} | ${fmt(r.moving.busy)} % | ${fmt(r.sharp, 2)} % |`);
    }
} finally {
    await browser.close();
    server.close();
}
