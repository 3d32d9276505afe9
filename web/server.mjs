// server.mjs - serves one folder over HTTP on the loopback interface.
//
//   node web/server.mjs DIR [PORT]    PORT 8000 by default, 0 for any free one
//   serve(dir, port)                  the same from a script: resolves to
//                                     { server, url } once listening
// Only GET and HEAD of files inside DIR; everything else is refused. A file
// that cannot be read is answered 403 (no permission) or 404 (gone, or no
// file), never the end of the server; a read that fails after the headers
// cuts that one connection.
import { createServer } from "node:http";
import { constants, promises as fs } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".gif": "image/gif",
    ".txt": "text/plain; charset=utf-8",
};

const refused = new Set(["EACCES", "EPERM"]);

function fail(res, status, text) {
    res.writeHead(status, { "Content-Type": "text/plain" }).end(text + "\n");
}

// The open file's handle and size, or the status that answers the request.
async function openfile(file) {
    let handle;
    try {
        // Without waiting: a FIFO would block the open until a writer came.
        handle = await fs.open(file, constants.O_RDONLY | constants.O_NONBLOCK);
        const stat = await handle.stat();
        if (stat.isFile())
            return { handle, size: stat.size };
        await handle.close();
        return { status: 404 };
    } catch (err) {
        await handle?.close().catch(() => {});
        return { status: refused.has(err.code) ? 403 : 404 };
    }
}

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
        fail(res, 403, "forbidden");
        return;
    }
    // Opened first and measured through the handle: a file removed or
    // changed after the open is still the one served.
    const got = await openfile(file);
    if (got.status) {
        fail(res, got.status, got.status == 403 ? "forbidden" : "not found");
        return;
    }
    res.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Content-Length": got.size,
        "Cache-Control": "no-cache",
    });
    if (req.method == "HEAD" || got.size == 0) {
        await got.handle.close();
        res.end();
        return;
    }
    // Exactly the bytes announced, or a cut connection when the file
    // shrank meanwhile; a client that goes away closes the file.
    const stream = got.handle.createReadStream({ end: got.size - 1 });
    stream.on("error", () => res.destroy());
    stream.on("end", () => (stream.bytesRead == got.size ? res.end() : res.destroy()));
    res.on("close", () => stream.destroy());
    stream.pipe(res, { end: false });
}

export function serve(dir, port = 0) {
    const root = path.resolve(dir);
    const server = createServer((req, res) => {
        answer(root, req, res).catch(() => res.destroy());
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
            server.off("error", reject);
            resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
        });
    });
}

// Why listening failed, in a few words.
function whynot(err, port) {
    if (err.code == "EADDRINUSE")
        return `port ${port} is in use`;
    if (err.code == "EACCES")
        return `port ${port} needs privileges`;
    return err.message;
}

async function main(args) {
    const [dir, portarg = "8000", ...rest] = args;
    if (!dir || rest.length) {
        console.error("usage: node server.mjs DIR [PORT]");
        return 2;
    }
    const port = /^\d{1,5}$/.test(portarg) ? Number(portarg) : -1;
    if (port < 0 || port > 65535) {
        console.error(`server: not a port number (0..65535): ${portarg}`);
        return 2;
    }
    try {
        if (!(await fs.stat(dir)).isDirectory())
            throw new Error(`${dir} is not a folder`);
    } catch (err) {
        console.error(`server: cannot serve ${dir}: ${err.code == "ENOENT" ? "no such folder" : err.message}`);
        return 1;
    }
    let url;
    try {
        ({ url } = await serve(dir, port));
    } catch (err) {
        console.error(`server: cannot listen on 127.0.0.1:${port}: ${whynot(err, port)}`);
        return 1;
    }
    console.log(`serving ${url} (fintrail: ${url}?fintrail, beadtrail: ${url}?beadtrail); Ctrl+C stops`);
    return 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) == fileURLToPath(import.meta.url)) {
    const status = await main(process.argv.slice(2));
    if (status)
        process.exit(status);
}
