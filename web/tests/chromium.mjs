// chromium.mjs - headless Chromium (Debian's, found on PATH) for the web
// tests and measurements, with the folder served on the loopback interface.
//
//   const { browser, server, url } = await launch(site)
//   const { count, first } = await blends(page, picture)   blurred pixels shown
//   const { w, h, rgba } = decodepng(screenshot)           a screenshot's pixels
//   programnames(site)                                     the programs of the build
//   await picture(page)                                    the canvas, 320x200 RGBA
import { accessSync, constants, readFileSync } from "node:fs";
import path from "node:path";
import { inflateSync } from "node:zlib";
import { chromium } from "playwright-core";
import { serve } from "../server.mjs";

function findbrowser() {
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const file = path.join(dir, name);
            try {
                accessSync(file, constants.X_OK);
                return file;
            } catch {
                // not here
            }
        }
    }
    throw new Error("no chromium on PATH (Debian: apt-get install chromium)");
}

// The programs of the site's build, in the order of its table
// (programs.js, made from the registry).
export function programnames(site) {
    const table = readFileSync(path.join(site, "programs.js"), "utf8");
    return Object.keys(new Function(`${table}; return trailsprograms;`)());
}

export async function launch(site) {
    accessSync(path.join(site, "index.html"));
    const { server, url } = await serve(site, 0);
    const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync"];
    if (process.getuid && process.getuid() == 0)
        args.push("--no-sandbox");
    const browser = await chromium.launch({ executablePath: findbrowser(), args, timeout: 30000 });
    return { browser, server, url };
}

// The RGBA pixels of a PNG of 8-bit RGB or RGBA rows, as screenshots are.
export function decodepng(file) {
    const chunks = [];
    let w = 0, h = 0, n = 0;
    for (let at = 8; at < file.length;) {
        const len = file.readUInt32BE(at), type = file.toString("latin1", at + 4, at + 8);
        const data = file.subarray(at + 8, at + 8 + len);
        if (type == "IHDR") {
            w = data.readUInt32BE(0);
            h = data.readUInt32BE(4);
            n = data[9] == 6 ? 4 : 3;
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12])
                throw new Error("screenshot: not 8-bit RGB(A)");
        } else if (type == "IDAT") {
            chunks.push(data);
        }
        at += 12 + len;
    }
    const raw = inflateSync(Buffer.concat(chunks)), stride = w * n, out = Buffer.alloc(w * h * 4);
    let prev = Buffer.alloc(stride);
    for (let y = 0; y < h; y++) {
        const f = raw[y * (stride + 1)], row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; i++) {
            const a = i >= n ? row[i - n] : 0, b = prev[i], c = i >= n ? prev[i - n] : 0;
            const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
            const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
            row[i] = (row[i] + pred) & 255;
        }
        for (let x = 0; x < w; x++)
            for (let k = 0; k < 4; k++)
                out[4 * (y * w + x) + k] = k < n ? row[x * n + k] : 255;
        prev = row;
    }
    return { w, h, rgba: out };
}

// Picture pixels to compare a shown pixel with: those within two device
// pixels of its centre, the nearest first.
const NEAR = [];
for (let dy = -2; dy <= 2; dy++)
    for (let dx = -2; dx <= 2; dx++)
        NEAR.push([dx, dy]);
NEAR.sort((a, b) => Math.hypot(...a) - Math.hypot(...b));

// The picture on the page's canvas, 320x200 RGBA.
export async function picture(page) {
    const text = await page.evaluate(() => {
        const c = Module.canvas;
        const out = c.getContext("2d").getImageData(0, 0, 320, 200).data;
        let s = "";
        for (let i = 0; i < out.length; i += 8192)
            s += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
        return btoa(s);
    });
    return Buffer.from(text, "base64");
}

// How sharp #screen is shown: the device pixels of its box (a screenshot,
// the page's buttons hidden) that are not exactly the colour of the
// picture want (320x200 RGBA) under their centre or up to two device
// pixels away (where nearest sampling and the screenshot's fractional
// edges round), so blends: their count, the first, and the pixels looked
// at. The box's outermost ring is left out: its fractional edges may share
// device pixels with the bars.
export async function blends(page, want) {
    const box = await page.locator("#screen").boundingBox();
    const { w, h, rgba } = decodepng(await page.screenshot({ clip: box, style: "button, #settings { visibility: hidden }" }));
    const col = (x) => Math.min(319, Math.max(0, Math.floor(((x + 0.5) * 320) / w)));
    const row = (y) => Math.min(199, Math.max(0, Math.floor(((y + 0.5) * 200) / h)));
    let count = 0, first = "";
    for (let y = 1; y < h - 1; y++) {
        for (let x = 1; x < w - 1; x++) {
            const at = 4 * (y * w + x);
            const near = NEAR.some(([dx, dy]) => {
                const p = 4 * (row(y + dy) * 320 + col(x + dx));
                return want.compare(rgba, at, at + 3, p, p + 3) == 0;
            });
            if (!near && !count++)
                first = `(${x}, ${y}) of ${w}x${h} is ${[...rgba.subarray(at, at + 3)]}`;
        }
    }
    return { count, first, pixels: (w - 2) * (h - 2) };
}
