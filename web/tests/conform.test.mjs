// The conformance program (tests/conform/conform.h) on the page, the
// browser's run of the list every backend's harness runs: its first
// picture, with the pointer where a mouse reset leaves it, and the picture
// after the pointer went to the picture's top-left and bottom-right
// corners equal the simulated PC's (conform-sim along the same places) in
// every pixel: mode set and clear, the default palette and a DAC write,
// video memory shown, the pointer at the centre after the reset and its
// range. A click, press and release at once, ends it with status 0.
// The site is a copy of the build's with the program added to its table.
//
// Needs web/build and build-web/web/conform.{js,wasm}, and the native
// conform-sim (web/test makes them).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, picture } from "./chromium.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.TRAILS_WEB_SITE || path.join(repo, "build-web/site");
const program = process.env.TRAILS_WEB_CONFORM || path.join(repo, "build-web/web/conform");
const sim = process.env.TRAILS_CONFORMSIM || path.join(repo, "build-web/native/tests/conform/conform-sim");
const WAIT = 10000;
const CENTRE = [160, 100];

let browser, server, url, work;

before(async () => {
    work = mkdtempSync(path.join(os.tmpdir(), "conform-site-"));
    cpSync(site, work, { recursive: true });
    cpSync(`${program}.js`, path.join(work, "conform.js"));
    cpSync(`${program}.wasm`, path.join(work, "conform.wasm"));
    appendFileSync(path.join(work, "programs.js"),
        'trailsprograms.conform = { pictures: [], summary: "The conformance check." };\n');
    ({ browser, server, url } = await launch(work));
});

after(async () => {
    await browser?.close();
    server?.close();
    rmSync(work, { recursive: true, force: true });
});

// The simulated PC's last picture along the places, as canvas pixels.
// conform's own status tells of the corners not yet reached; simrun's
// complaints fail the test.
function simulated(places) {
    const dir = mkdtempSync(path.join(os.tmpdir(), "conform-sim-"));
    try {
        const file = (n) => path.join(dir, n);
        writeFileSync(file("path"), places.map(([c, r]) => `${c} ${r}\n`).join(""));
        const run = spawnSync(sim, [], {
            env: { ...process.env, TRAILS_PATH: file("path"), TRAILS_FRAMES: file("frames"),
                TRAILS_PICTURE: file("last.ppm") },
            encoding: "utf8",
            timeout: 60000,
        });
        assert.ok(!run.error && !run.stderr.includes("simrun:"), `conform-sim: ${run.error ?? run.stderr}`);
        const ppm = readFileSync(file("last.ppm"));
        const head = "P6\n320 200\n255\n".length;
        const rgba = Buffer.alloc(320 * 200 * 4);
        for (let i = 0; i < 320 * 200; i++) {
            ppm.copy(rgba, 4 * i, head + 3 * i, head + 3 * i + 3);
            rgba[4 * i + 3] = 255;
        }
        return rgba;
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

function samepicture(got, want, what) {
    for (let i = 0; i < 320 * 200; i++)
        if (got.readUInt32BE(4 * i) != want.readUInt32BE(4 * i))
            assert.fail(`${what}: pixel (${i % 320}, ${Math.floor(i / 320)}) differs from the simulated PC's`);
}

test("conform: the list of every backend holds on the page", { timeout: 120000 }, async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 960 } });
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT);
    await page.goto(`${url}?conform`);
    await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && Module.pc.ran.idle, null, { timeout: WAIT });
    const places = [CENTRE];
    samepicture(await picture(page), simulated(places), "at the start");
    const box = await page.locator("#screen").boundingBox();
    for (const [c, r] of [[0, 0], [319, 199]]) {
        const repaints = await page.evaluate(() => Module.pc.repaints);
        await page.mouse.move(box.x + (c + 0.5) * box.width / 320, box.y + (r + 0.5) * box.height / 200);
        await page.waitForFunction((shown) => Module.pc.ran.idle && Module.pc.repaints > shown, repaints,
            { timeout: WAIT });
        places.push([c, r]);
    }
    samepicture(await picture(page), simulated(places), "after the corners");
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => trailspage.state != "running", null, { timeout: WAIT });
    assert.equal(await page.locator("#status").innerText(), "conform has ended.");
    await context.close();
});
