// The conformance program (tests/conform/conform.h) on the page, the
// browser's run of the list every backend's harness runs (simcheck.mjs):
// mode set and clear, the default palette and a DAC write, video memory
// shown, the pointer at the centre after the reset and its range (the
// picture's corners), a click that comes and goes at once. The site is a
// copy of the build's with the program added to its table.
//
// Needs web/build and build-web/web/conform.{js,wasm}, and the native
// conform-sim (web/test makes them).
import { after, before, test } from "node:test";
import { appendFileSync, cpSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch } from "./chromium.mjs";
import { checkonpage } from "./simcheck.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.TRAILS_WEB_SITE || path.join(repo, "build-web/site");
const program = process.env.TRAILS_WEB_CONFORM || path.join(repo, "build-web/web/conform");
const sim = process.env.TRAILS_CONFORMSIM || path.join(repo, "build-web/native/tests/conform/conform-sim");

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

test("conform: the list of every backend holds on the page", { timeout: 120000 }, async () => {
    await checkonpage(browser, url, "conform", sim, [[0, 0], [319, 199]]);
});
