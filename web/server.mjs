// server.mjs - serves one folder over HTTP on the loopback interface.
//
//   node web/server.mjs DIR [PORT]    PORT 8000 by default, 0 for any free one
//   serve(dir, port)                  the same from a script: resolves to
//                                     { server, url } once listening
// Only GET and HEAD of files inside DIR; everything else is refused.
import { createServer } from "node:http";
import { createReadStream, promises as fs } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
};

async function answer(root, req, res) {
    if (req.method != "GET" && req.method != "HEAD") {
        res.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
    }
    let name;
    try {
        name = decodeURIComponent(new URL(req.url, "http://host").pathname);
    } catch {
        res.writeHead(400).end();
        return;
    }
    if (name.endsWith("/"))
        name += "index.html";
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep)) {
        res.writeHead(403).end();
        return;
    }
    let stat;
    try {
        stat = await fs.stat(file);
    } catch {
        stat = null;
    }
    if (!stat || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
    }
    res.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Content-Length": stat.size,
        "Cache-Control": "no-cache",
    });
    if (req.method == "HEAD")
        res.end();
    else
        createReadStream(file).pipe(res);
}

export function serve(dir, port = 0) {
    const root = path.resolve(dir);
    const server = createServer((req, res) => {
        answer(root, req, res).catch(() => res.destroy());
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
            resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
        });
    });
}

if (process.argv[1] && path.resolve(process.argv[1]) == fileURLToPath(import.meta.url)) {
    const [dir, port = "8000"] = process.argv.slice(2);
    if (!dir) {
        console.error("usage: node server.mjs DIR [PORT]");
        process.exit(2);
    }
    const { url } = await serve(dir, Number(port));
    console.log(`serving ${url} (fintrail: ${url}?fintrail, beadtrail: ${url}?beadtrail); Ctrl+C stops`);
}
