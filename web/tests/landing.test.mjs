// The landing page in headless Chromium, on a folder made by web/build
// (the web programs only) or by web/site (the whole site):
// TRAILS_WEB_SITE names it, build-web/site by default. At a phone's and a
// desktop's size it must not scroll sideways and must show a card for
// every program of the table with its recording (a text alternative, a
// whole factor of device pixels, a visible edge) and a start link of a
// finger's size; the recordings stand still for a visitor who asks for
// less motion, and a button pauses and plays them; the keyboard alone
// reaches every start link with a visible focus, Enter starts the program
// and Esc ends it; axe-core finds no fault of roles, names or contrast;
// and every download the page lists answers 200 with the bytes and
// SHA-256 it states. TRAILS_SITE_DOWNLOADS names the kinds of download the
// site must have ("windows dos floppy debian library source"; none by
// default). Screenshots go to web/out/.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { decodepng, launch } from "./chromium.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.TRAILS_WEB_SITE || path.join(repo, "build-web/site");
const needed = (process.env.TRAILS_SITE_DOWNLOADS || "").split(/\s+/).filter(Boolean);
const shots = path.join(repo, "web/out");
const axe = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const WAIT = 10000;
const TEST = 120000;
// Each with the CSS width of a recording there: the largest whole factor
// of device pixels in the card's room, at most two CSS pixels a pixel.
const SIZES = [
    { name: "phone", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, recording: 320 },
    { name: "desktop", viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, recording: 640 },
    { name: "desktop at 125 %", viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1.25, recording: 512 },
];
const FLOPPY = 1474560;
const TOUCH = 44; // CSS pixels a side, for a finger

let browser, server, url;

before(async () => {
    ({ browser, server, url } = await launch(site));
});

after(async () => {
    await browser?.close();
    server?.close();
});

async function landing(size) {
    const context = await browser.newContext({ viewport: size.viewport, deviceScaleFactor: size.deviceScaleFactor });
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT);
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    await page.goto(url);
    await page.waitForFunction(() => [...document.images].every((i) => i.complete));
    return { context, page, problems };
}

// WCAG's contrast ratio of two sRGB colours.
function contrast(a, b) {
    const lum = (c) => {
        const [r, g, bl] = c.map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    };
    const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
}

// A card's recording, or the word that a program has none yet: its text
// alternative, its size (size.recording), and a frame whose
// edge stands out from the page and from the recording's own (black)
// corner.
async function recording(card, name, about, size) {
    const shown = card.locator(".screen > *");
    if ((await fetch(new URL(`${name}.gif`, url), { method: "HEAD" })).ok) {
        const img = await shown.evaluate((i) => ({ alt: i.alt, natural: i.naturalWidth, w: i.width, h: i.height }));
        assert.ok(img.alt.includes(name) && img.alt.includes(about.summary), `${name}: alt "${img.alt}"`);
        assert.equal(img.natural, 320, `${name}: the recording did not load`);
        assert.deepEqual([img.w, img.h], [size.recording, (size.recording * 240) / 320], `${name}: the recording's size`);
    } else {
        assert.equal(await shown.textContent(), `No recording of ${name} yet.`);
    }
    const frame = decodepng(await card.locator(".screen").screenshot());
    const px = (x, y) => [...frame.rgba.subarray(4 * (y * frame.w + x), 4 * (y * frame.w + x) + 3)];
    const edge = px(size.deviceScaleFactor, frame.h >> 1);
    const inner = await shown.boundingBox(), outer = await card.locator(".screen").boundingBox();
    const corner = px(Math.round((inner.x - outer.x + 1) * size.deviceScaleFactor),
        Math.round((inner.y - outer.y + 1) * size.deviceScaleFactor));
    assert.ok(contrast(edge, [0, 0, 0]) >= 3, `${name}: the frame's edge ${edge} hardly shows on black`);
    assert.ok(contrast(edge, corner) >= 3, `${name}: the frame's edge ${edge} against the corner ${corner}`);
}

for (const size of SIZES) {
    test(`${size.name} (${size.viewport.width}x${size.viewport.height}): no sideways scrolling, ` +
        "a card for every program with its framed recording and start link", { timeout: TEST }, async () => {
        const { context, page, problems } = await landing(size);
        const wide = await page.evaluate(() => {
            const room = document.documentElement.clientWidth;
            const over = [...document.querySelectorAll("#choice *")].filter(
                (e) => e.getBoundingClientRect().right > room + 0.5);
            return { scroll: document.documentElement.scrollWidth, room,
                over: over.map((e) => e.outerHTML.slice(0, 80)) };
        });
        assert.ok(wide.scroll <= wide.room, `the page is ${wide.scroll} wide in ${wide.room}`);
        assert.deepEqual(wide.over, [], "elements reach past the right edge");

        const programs = await page.evaluate(() => trailsprograms);
        assert.ok(Object.keys(programs).length > 0);
        assert.equal(await page.locator("#programs > li").count(), Object.keys(programs).length);
        for (const [name, about] of Object.entries(programs)) {
            const card = page.locator(`#card-${name}`);
            assert.ok(await card.isVisible(), `${name}: no card`);
            assert.equal(await card.locator("h2").textContent(), name);
            assert.match(await card.textContent(), new RegExp(about.summary));
            await recording(card, name, about, size);
            const start = card.getByRole("link", { name: `Start ${name}` });
            assert.equal(await start.getAttribute("href"), `?${name}`);
        }
        // Every control of its own (links within the text aside) takes a
        // finger.
        for (const control of await page.locator("#choice button, a.start, a.download").all()) {
            const box = await control.boundingBox();
            assert.ok(box.width >= TOUCH && box.height >= TOUCH,
                `"${await control.textContent()}" is ${box.width}x${box.height}`);
        }
        // Last: a whole-page screenshot resizes the viewport for a moment.
        mkdirSync(shots, { recursive: true });
        const shot = await page.screenshot({ fullPage: true });
        writeFileSync(path.join(shots, `landing-${size.name}.png`), shot);
        assert.equal(decodepng(shot).w, Math.round(size.viewport.width * size.deviceScaleFactor),
            "the page's screenshot is wider");
        assert.deepEqual(problems, []);
        await context.close();
    });
}

// The recordings of a landing page: for each card, whether its GIF shows,
// and its still (a canvas) if any: its name and whether it holds a
// picture.
function recordings(page) {
    return page.evaluate(() => [...document.querySelectorAll("#programs .screen")].map((box) => {
        const img = box.querySelector("img"), canvas = box.querySelector("canvas");
        const pixels = canvas?.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        return { playing: img.checkVisibility(), still: Boolean(canvas?.checkVisibility() &&
            canvas.getAttribute("aria-label") == img.alt && pixels.some((v, i) => i % 4 != 3 && v > 0)) };
    }));
}

test("the recordings stand still for less motion, and the button pauses and plays them", { timeout: TEST },
    async () => {
        const context = await browser.newContext({ viewport: SIZES[1].viewport, reducedMotion: "reduce" });
        const page = await context.newPage();
        page.setDefaultTimeout(WAIT);
        await page.goto(url);
        const button = page.getByRole("button", { name: "Pause the recordings" });
        const n = await page.locator("#programs img").count();
        const cases = [
            // [pressed, each recording]
            ["true", { playing: false, still: true }],
            ["false", { playing: true, still: false }],
            ["true", { playing: false, still: true }],
        ];
        for (const [k, [pressed, each]] of cases.entries()) {
            if (k)
                await button.press("Enter");
            assert.equal(await button.getAttribute("aria-pressed"), pressed);
            await page.waitForFunction(() => [...document.querySelectorAll("#programs canvas")].every((c) =>
                c.getContext("2d").getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 != 3 && v > 0)));
            assert.deepEqual(await recordings(page), Array(n).fill(each), `after ${k} presses`);
        }
        await context.close();
        const moving = await landing(SIZES[1]);
        assert.equal(await moving.page.getByRole("button", { name: "Pause the recordings" }).getAttribute("aria-pressed"),
            "false");
        await moving.context.close();
    });

// The elements that Tab visits from the top of the page, once round.
async function taborder(page) {
    const seen = [];
    for (let i = 0; i < 200; i++) {
        await page.keyboard.press("Tab");
        const at = await page.evaluate(() => {
            const e = document.activeElement;
            if (e == document.body)
                return null;
            const style = getComputedStyle(e);
            return { text: e.textContent, href: e.getAttribute("href"), outline: style.outlineStyle,
                width: parseFloat(style.outlineWidth), start: e.classList.contains("start") };
        });
        if (at && seen.some((s) => s.href == at.href && s.text == at.text))
            break;
        if (at)
            seen.push(at);
    }
    return seen;
}

test("the keyboard alone: Tab reaches every start link with a visible focus, Enter starts, Esc ends",
    { timeout: TEST }, async () => {
        const { context, page } = await landing(SIZES[1]);
        const names = await page.evaluate(() => Object.keys(trailsprograms));
        const order = await taborder(page);
        for (const at of order)
            assert.ok(at.outline != "none" && at.width >= 2, `"${at.text}" shows no focus`);
        const starts = order.filter((at) => at.start).map((at) => at.href);
        assert.deepEqual(starts, names.map((n) => `?${n}`));
        for (const [k, name] of names.entries()) {
            await page.goto(url);
            for (let i = 0; i <= order.findIndex((at) => at.href == `?${name}`); i++)
                await page.keyboard.press("Tab");
            assert.equal(await page.evaluate(() => document.activeElement.getAttribute("href")), starts[k]);
            await page.keyboard.press("Enter");
            await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && trailspage.state == "running");
            assert.equal(await page.title(), name);
            await page.keyboard.press("Escape");
            await page.waitForFunction(() => trailspage.state == "ended");
        }
        await context.close();
    });

for (const size of SIZES) {
    test(`${size.name}: axe-core finds no fault of roles, names or contrast`, { timeout: TEST }, async () => {
        const { context, page } = await landing(size);
        await page.addScriptTag({ path: axe });
        const found = await page.evaluate(async () => (await axe.run(document)).violations.map(
            (v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`));
        assert.deepEqual(found, []);
        await context.close();
    });
}

// GET of one file from the server: its status, length header and bytes.
async function download(href) {
    const got = await fetch(new URL(href, url));
    return { status: got.status, length: Number(got.headers.get("content-length")),
        bytes: Buffer.from(await got.arrayBuffer()) };
}

test("every download answers 200 with the size and SHA-256 the page states", { timeout: TEST }, async () => {
    const { context, page } = await landing(SIZES[1]);
    const listed = await page.evaluate(() => [...document.querySelectorAll("#files li")].map((li) => ({
        kind: li.querySelector("h3").textContent,
        href: li.querySelector("a").getAttribute("href"),
        bytes: Number(li.querySelector(".bytes").textContent.replace(/[^0-9]/g, "")),
        sha256: li.querySelector(".sum code").textContent,
    })));
    const kinds = await page.evaluate(() => trailsdownloads.map((d) => d.kind));
    for (const kind of needed)
        assert.ok(kinds.includes(kind), `no ${kind} download on the site (it has ${kinds.join(", ") || "none"})`);
    assert.equal(await page.locator("#nofiles").isVisible(), listed.length == 0);
    for (const d of listed) {
        const got = await download(d.href);
        assert.equal(got.status, 200, `${d.href}: status`);
        assert.equal(got.length, d.bytes, `${d.href}: Content-Length`);
        assert.equal(got.bytes.length, d.bytes, `${d.href}: bytes received`);
        assert.equal(createHash("sha256").update(got.bytes).digest("hex"), d.sha256, `${d.href}: SHA-256`);
    }
    const floppy = await page.evaluate(() => trailsdownloads.find((d) => d.kind == "floppy")?.size);
    assert.ok(floppy === undefined || floppy == FLOPPY, `the floppy image is ${floppy} bytes`);
    // A card's links are files of the list.
    const hrefs = listed.map((d) => d.href);
    const oncards = await page.locator("#programs a.download").evaluateAll((as) => as.map((a) => a.getAttribute("href")));
    for (const href of oncards)
        assert.ok(hrefs.includes(href), `${href} is on a card but not in the list`);
    await context.close();
});
