// Tests of web/server.mjs, run as its command line: what it answers for
// files it cannot serve (and that it serves the next request after each),
// and the one line it gives for a port it cannot listen on. Run as root,
// the server runs as nobody, so that a file without permissions is one it
// cannot read.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, chownSync, copyFileSync, mkdirSync, mkdtempSync, renameSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";

const source = path.join(path.dirname(fileURLToPath(import.meta.url)), "../server.mjs");
const asroot = process.getuid?.() == 0;
const NOBODY = 65534;
const WAIT = 10000;

let dir, script, server, url;

// Runs the server, with at most `files` descriptors when given; resolves
// to { child, url, out } once it listens, or to { status, out, err } when it
// ends first.
function start(args, files) {
    return new Promise((resolve, reject) => {
        const limit = files ? [`ulimit -n ${files}`] : [];
        const child = spawn("sh", ["-c", [...limit, 'exec "$0" "$@"'].join("; "), process.execPath, script, ...args],
            asroot ? { uid: NOBODY, gid: NOBODY } : {});
        let out = "", err = "";
        const timer = setTimeout(() => reject(new Error(`no answer from server ${args}`)), WAIT);
        child.stdout.on("data", (d) => {
            out += d;
            const m = /serving (http:\S+)/.exec(out);
            if (m) {
                clearTimeout(timer);
                resolve({ child, url: m[1], out });
            }
        });
        child.stderr.on("data", (d) => { err += d; });
        child.on("exit", (status) => {
            clearTimeout(timer);
            resolve({ status, out, err });
        });
    });
}

before(async () => {
    dir = mkdtempSync(path.join(os.tmpdir(), "server-test-"));
    chmodSync(dir, 0o755);
    // A copy of the server beside the folder, readable by nobody wherever
    // the checkout lies.
    script = path.join(dir, "..", `${path.basename(dir)}-server.mjs`);
    copyFileSync(source, script);
    chmodSync(script, 0o644);
    writeFileSync(path.join(dir, "index.html"), "<p>page</p>\n");
    writeFileSync(path.join(dir, "page.js"), "ok();\n");
    writeFileSync(path.join(dir, "empty.pic"), "");
    writeFileSync(path.join(dir, "locked.js"), "secret\n");
    chmodSync(path.join(dir, "locked.js"), 0o000);
    mkdirSync(path.join(dir, "sub"));
    mkdirSync(path.join(dir, "closed"));
    writeFileSync(path.join(dir, "closed/inside.js"), "x\n");
    chmodSync(path.join(dir, "closed"), 0o000);
    symlinkSync("nowhere", path.join(dir, "dangling.js"));
    // Links out of the folder, to a file and to a folder, and one inside it.
    symlinkSync("/etc/passwd", path.join(dir, "passwd.txt"));
    symlinkSync("/etc", path.join(dir, "etc"));
    symlinkSync("page.js", path.join(dir, "alias.js"));
    execFileSync("mkfifo", [path.join(dir, "pipe.js")]);
    if (asroot)
        chownSync(dir, 0, 0);
    ({ child: server, url } = await start([dir, "0"]));
    assert.ok(server, "the server started");
});

after(() => {
    server?.kill();
    chmodSync(path.join(dir, "closed"), 0o755);
    rmSync(dir, { recursive: true, force: true });
    rmSync(script, { force: true });
});

async function get(name, method = "GET") {
    const res = await fetch(url + name, { method, signal: AbortSignal.timeout(WAIT) });
    return { status: res.status, type: res.headers.get("content-type"), length: res.headers.get("content-length"),
        body: await res.text() };
}

async function stillserves() {
    const got = await get("page.js");
    assert.equal(got.status, 200);
    assert.equal(got.body, "ok();\n");
}

test("requests it cannot serve get an answer, and the server serves the next one", async () => {
    const cases = [
        // [request, status, body or null]
        ["locked.js", 403, "forbidden\n"],
        ["closed/inside.js", 403, "forbidden\n"],
        ["missing.js", 404, "not found\n"],
        ["dangling.js", 404, "not found\n"],
        ["pipe.js", 404, "not found\n"],
        ["sub", 404, "not found\n"],
        ["sub/", 404, "not found\n"],
        ["page.js/x", 404, "not found\n"],
        ["%00", 404, "not found\n"],
        ["x".repeat(5000), 404, "not found\n"],
        ["..%2f..%2fetc%2fpasswd", 403, "forbidden\n"],
        ["passwd.txt", 403, "forbidden\n"],
        ["etc/passwd", 403, "forbidden\n"],
        ["alias.js", 200, "ok();\n"],
        ["%E0%A4%A", 400, ""],
        ["", 200, "<p>page</p>\n"],
        ["empty.pic", 200, ""],
    ];
    for (const [name, status, body] of cases) {
        const got = await get(name);
        assert.deepEqual([got.status, got.body], [status, body], `GET /${name}`);
        await stillserves();
    }
});

test("answers carry the type and length of the file; HEAD has no body; other methods are refused", async () => {
    const got = await get("page.js", "HEAD");
    assert.deepEqual(got, { status: 200, type: "text/javascript; charset=utf-8", length: "6", body: "" });
    assert.equal((await get("locked.js", "HEAD")).status, 403);
    assert.equal((await get("page.js", "POST")).status, 405);
    await stillserves();
});

test("a file that comes and goes while it is requested is served whole or not found", async () => {
    const file = path.join(dir, "flicker.js"), next = path.join(dir, "flicker.new");
    const body = "y".repeat(100000);
    let stop = false;
    // Each version appears whole (renamed into place) and is then removed.
    const churn = (async () => {
        while (!stop) {
            writeFileSync(next, body);
            renameSync(next, file);
            await new Promise((r) => setImmediate(r));
            unlinkSync(file);
            await new Promise((r) => setImmediate(r));
        }
    })();
    try {
        for (let i = 0; i < 300; i++) {
            const got = await get("flicker.js");
            assert.ok(got.status == 404 || (got.status == 200 && got.body == body), `answer ${got.status}`);
        }
    } finally {
        stop = true;
        await churn;
    }
    await stillserves();
});

// Connections that use up the server's descriptors: a file it cannot open
// for want of one is a 5xx, never "not found", and once they close it
// serves again.
test("a server out of descriptors answers 503, then serves again", async () => {
    const small = await start([dir, "0"], 40);
    assert.ok(small.child, small.err);
    const { port } = new URL(small.url);
    const answers = [];
    const sockets = [];
    for (let i = 0; i < 60; i++) {
        const socket = connect(Number(port), "127.0.0.1");
        sockets.push(socket);
        answers.push(new Promise((resolve) => {
            let text = "";
            socket.on("data", (d) => { text += d; if (text.includes("\r\n\r\n")) resolve(text.split(" ")[1]); });
            socket.on("error", () => resolve("cut"));
            socket.on("close", () => resolve("cut"));
        }));
        socket.on("connect", () => socket.write("GET /page.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        await new Promise((r) => setTimeout(r, 10));
    }
    const got = await Promise.all(answers);
    sockets.forEach((s) => s.destroy());
    try {
        assert.ok(got.every((a) => a == "200" || a == "503" || a == "cut"), got.join(" "));
        assert.ok(got.includes("503"), got.join(" "));
        await new Promise((r) => setTimeout(r, 200));
        const res = await fetch(small.url + "page.js", { signal: AbortSignal.timeout(WAIT) });
        assert.equal(res.status, 200);
    } finally {
        small.child.kill();
    }
});

test("it names each program of the folder's table with the address that starts it", async () => {
    const site = mkdtempSync(path.join(os.tmpdir(), "server-table-"));
    chmodSync(site, 0o755);
    writeFileSync(path.join(site, "programs.js"), "const trailsprograms = {\n" +
        '    alpha: {pictures: [], summary: "one"},\n    beta: {pictures: ["b.pic"], summary: "two"},\n};\n');
    const cases = [
        // [folder, the lines after the first]
        [site, (u) => [`  alpha: ${u}?alpha`, `  beta: ${u}?beta`]],
        [dir, () => []],
    ];
    try {
        for (const [folder, lines] of cases) {
            const got = await start([folder, "0"]);
            got.child.kill();
            assert.deepEqual(got.out.trimEnd().split("\n"), [`serving ${got.url} until Ctrl+C`, ...lines(got.url)]);
        }
    } finally {
        rmSync(site, { recursive: true, force: true });
    }
});

test("a port it cannot use is one line and a non-zero status", async () => {
    const busy = createServer();
    await new Promise((r) => busy.listen(0, "127.0.0.1", r));
    const port = String(busy.address().port);
    const cases = [
        // [arguments, status, message]
        [[dir, port], 1, new RegExp(`^server: cannot listen on 127\\.0\\.0\\.1:${port}: port ${port} is in use\\n$`)],
        [[dir, "http"], 2, /^server: not a port number \(0\.\.65535\): http\n$/],
        [[dir, "65536"], 2, /^server: not a port number/],
        [[dir, "-1"], 2, /^server: not a port number/],
        [[path.join(dir, "none")], 1, /^server: cannot serve .*none: no such folder\n$/],
        [[path.join(dir, "page.js")], 1, /^server: cannot serve .*page\.js is not a folder\n$/],
        [[], 2, /^usage: /],
    ];
    try {
        for (const [args, status, message] of cases) {
            const got = await start(args);
            got.child?.kill();
            assert.equal(got.status, status, `server ${args.join(" ")}`);
            assert.match(got.err, message, `server ${args.join(" ")}`);
            assert.equal(got.err.split("\n").length, 2, "one line");
        }
    } finally {
        busy.close();
    }
});
