// server.mjs - serves one folder over HTTP on the loopback interface.
//
//   node web/server.mjs DIR [PORT]    PORT 8000 by default, 0 for any free one
//   serve(dir, port)                  the same from a script: resolves to
//                                     { server, url } once listening
// Only GET and HEAD of files inside DIR, links followed only where the
// file they come to lies inside it too; everything else is refused. A file
// that cannot be read is answered 403 (no permission, or outside DIR), 404
// (gone, or no file) or 503 (the server is out of descriptors or memory
// for now), never the end of the server; a read that fails after the
// headers cuts that one connection.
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

// Why an open failed, as the status that answers it; any other reason is
// the server's own fault, 500.
const statusfor = {
    EACCES: 403, EPERM: 403,
    ENOENT: 404, ENOTDIR: 404, ENAMETOOLONG: 404, ELOOP: 404, EISDIR: 404, ENXIO: 404,
    ERR_INVALID_ARG_VALUE: 404, // a name with a NUL byte, which no file has
    EMFILE: 503, ENFILE: 503, ENOMEM: 503,
};

// The real path of an open file: the kernel's name for its descriptor,
// or, where there is none, the real path of the name it was opened by.
async function realname(handle, file) {
    try {
        return await fs.readlink(`/proc/self/fd/${handle.fd}`);
    } catch {
        return await fs.realpath(file);
    }
}

function fail(res, status, text) {
    res.writeHead(status, { "Content-Type": "text/plain" }).end(text + "\n");
}

// The open file's handle and size, or the status that answers the request.
// realroot is the folder's real path.
async function openfile(file, realroot) {
    let handle;
    try {
        // Without waiting: a FIFO would block the open until a writer came.
        handle = await fs.open(file, constants.O_RDONLY | constants.O_NONBLOCK);
        const stat = await handle.stat();
        const status = !stat.isFile() ? 404 : !(await realname(handle, file)).startsWith(realroot + path.sep) ? 403 : 0;
        if (!status)
            return { handle, size: stat.size };
        await handle.close();
        return { status };
    } catch (err) {
        await handle?.close().catch(() => {});
        return { status: statusfor[err.code] || 500 };
    }
}

const why = { 403: "forbidden", 404: "not found", 500: "cannot read the file", 503: "busy, try again" };

async function answer(root, realroot, req, res) {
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
    const got = await openfile(file, realroot);
    if (got.status) {
        fail(res, got.status, why[got.status]);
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

export async function serve(dir, port = 0) {
    const root = path.resolve(dir);
    const realroot = await fs.realpath(root);
    const server = createServer((req, res) => {
        answer(root, realroot, req, res).catch(() => res.destroy());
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

// Each program of the folder's table (programs.js, when it has one) with
// the address that starts it.
async function programlinks(dir, url) {
    const table = await fs.readFile(path.join(dir, "programs.js"), "utf8").catch(() => "");
    return [...table.matchAll(/^ {4}(\w+): \{/gm)].map((m) => `${m[1]}: ${url}?${m[1]}`);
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
    console.log([`serving ${url} until Ctrl+C`, ...(await programlinks(dir, url)).map((l) => "  " + l)].join("\n"));
    return 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) == fileURLToPath(import.meta.url)) {
    const status = await main(process.argv.slice(2));
    if (status)
        process.exit(status);
}
