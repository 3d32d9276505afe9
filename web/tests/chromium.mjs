// chromium.mjs - headless Chromium (Debian's, found on PATH) for the web
// tests and measurements, with the folder served on the loopback interface.
//
//   const { browser, server, url } = await launch(site)
import { accessSync, constants } from "node:fs";
import path from "node:path";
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
