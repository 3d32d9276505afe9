// simcheck.mjs - a program on the page against its own simulated-PC
// pictures (its build with simrun.cpp, which runs it along a pointer path):
// the conformance program (conform.test.mjs) and a program of one's own
// built against the installed library (.ci/steps/85-examples.sh).
//
//   await checkonpage(browser, url, name, sim, places)
//   node web/tests/simcheck.mjs SITE NAME SIM [X,Y ...]
//
// The first picture, with the pointer where a mouse reset leaves it, and
// the picture after the pointer went to each place (picture pixels), first
// along the row, then along the column, so that a frame whose two reads
// straddle a move sees a place the path holds anyway, equal the simulated
// PC's along the same samples in every pixel. A click, press and release at
// once, ends the program with status 0. Failure: an assertion naming the
// first pixel that differs, or what the page did not do in time.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, picture } from "./chromium.mjs";

const WAIT = 10000;
const CENTRE = [160, 100];

// The simulated PC's last picture along the samples, as canvas pixels. The
// program's own status is its business (conform's tells of the corners
// not yet reached); simrun's complaints are not.
export function simpicture(sim, samples) {
    const dir = mkdtempSync(path.join(os.tmpdir(), "simcheck-"));
    try {
        const file = (n) => path.join(dir, n);
        writeFileSync(file("path"), samples.map(([c, r]) => `${c} ${r}\n`).join(""));
        const run = spawnSync(sim, [], {
            env: { ...process.env, TRAILS_PATH: file("path"), TRAILS_FRAMES: file("frames"),
                TRAILS_PICTURE: file("last.ppm") },
            encoding: "utf8",
            timeout: 60000,
        });
        assert.ok(!run.error && !run.stderr.includes("simrun:"), `${sim}: ${run.error ?? run.stderr}`);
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

export async function checkonpage(browser, url, name, sim, places) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 960 } });
    try {
        const page = await context.newPage();
        page.setDefaultTimeout(WAIT);
        await page.goto(`${url}?${name}`);
        await page.waitForFunction(() => window.Module?.pc?.repaints > 0 && Module.pc.ran.idle, null,
            { timeout: WAIT });
        const samples = [CENTRE];
        samepicture(await picture(page), simpicture(sim, samples), `${name} at the start`);
        const box = await page.locator("#screen").boundingBox();
        for (const [c, r] of places)
            for (const step of [[c, samples.at(-1)[1]], [c, r]]) {
                if (step[0] == samples.at(-1)[0] && step[1] == samples.at(-1)[1])
                    continue;
                const moves = await page.evaluate(() => Module.pc.ran.moves);
                await page.mouse.move(box.x + (step[0] + 0.5) * box.width / 320,
                    box.y + (step[1] + 0.5) * box.height / 200);
                await page.waitForFunction((n) => Module.pc.ran.moves > n && Module.pc.ran.idle, moves,
                    { timeout: WAIT });
                samples.push(step);
            }
        samepicture(await picture(page), simpicture(sim, samples), `${name} at (${samples.at(-1)})`);
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        await page.waitForFunction(() => trailspage.state != "running", null, { timeout: WAIT });
        assert.equal(await page.locator("#status").innerText(), `${name} has ended.`);
    } finally {
        await context.close();
    }
}

if (process.argv[1] == fileURLToPath(import.meta.url)) {
    const [site, name, sim, ...places] = process.argv.slice(2);
    const { browser, server, url } = await launch(path.resolve(site));
    try {
        await checkonpage(browser, url, name, path.resolve(sim), places.map((p) => p.split(",").map(Number)));
        console.log(`${name}: the page showed the simulated PC's pictures; a click ended it`);
    } finally {
        await browser.close();
        server.close();
    }
}
