// page.js - runs one program on the page: index.html?NAME for a program of
// the build's table (programs.js); with none it shows the landing page
// (landing.js). The program's picture files are fetched from beside the
// page (or taken from the user's own, pictures.js) into its current
// directory before main starts. The canvas shows mode 13h; any other mode
// shows the text screen, where the program's output goes, and the end of
// the program is told there. F12 or PrintScreen downloads the picture
// (palpng.js); F9 starts and stops a recording, which downloads as a GIF.
// The boxes in the corner (the CRT look, F10; dither and squash for own
// pictures) stay there while the program runs and are remembered.
//
// For tests, window.trailspage.state is "loading", "running", "ended" or
// "failed"; the backend's own counters are in Module.pc.
"use strict";

(function () {
    const programs = trailsprograms;
    const name = location.search.slice(1);
    const page = window.trailspage = { state: "loading" };
    const byid = (id) => document.getElementById(id);

    if (!Object.hasOwn(programs, name)) {
        trailslanding(programs);
        page.state = "choice";
        return;
    }
    document.title = name;
    byid("text").hidden = false;

    // The boxes keep their state across runs and reloads.
    for (const id of ["crtlook", "dither", "aspect"]) {
        const box = byid(id);
        box.checked = localStorage.getItem("trails." + id) == "1";
        box.addEventListener("change", () => localStorage.setItem("trails." + id, box.checked ? "1" : "0"));
    }
    const crt = () => byid("stage").classList.toggle("crt", byid("crtlook").checked);
    byid("crtlook").addEventListener("change", crt);
    crt();
    byid("settings").hidden = false;
    window.addEventListener("keydown", (e) => {
        if (e.key != "F10" || e.repeat)
            return;
        e.preventDefault();
        byid("crtlook").click();
    });

    function status(text) {
        byid("status").textContent = text;
    }

    // The end of the program leaves fullscreen: the stage it showed is
    // hidden, and the buttons after it are outside it.
    function finish(state, text) {
        page.state = state;
        if (document.fullscreenElement)
            document.exitFullscreen().catch(() => {});
        byid("stage").hidden = true;
        byid("text").hidden = false;
        status(text);
        byid("after").hidden = false;
        byid("again").focus();
    }

    byid("again").addEventListener("click", () => location.reload());
    byid("full").addEventListener("click", () => {
        byid("stage").requestFullscreen().catch((err) => console.warn("no fullscreen: " + err));
    });

    function note(text) {
        const n = byid("note");
        n.textContent = text;
        n.hidden = false;
        clearTimeout(note.timer);
        note.timer = setTimeout(() => { n.hidden = true; }, 6000);
    }

    // Own pictures: the file replaces the picture whose name (less its
    // extension) it shares, otherwise the first; the program starts again.
    const files = programs[name].pictures;
    const stem = (f) => f.replace(/\.[^.]*$/, "").toLowerCase();
    async function usepicture(file, target) {
        target ??= files.find((f) => stem(f) == stem(file.name)) ?? files[0];
        const opts = { dither: byid("dither").checked, aspect: byid("aspect").checked };
        localStorage.setItem("trails.dither", opts.dither ? "1" : "0");
        localStorage.setItem("trails.aspect", opts.aspect ? "1" : "0");
        try {
            const pic = await trailspictures.convert(file, opts);
            trailspictures.store(name, target, pic.bytes);
            sessionStorage.setItem("trails.note", `${target}: ${pic.width} x ${pic.height}, ` +
                `${pic.colours} colour${pic.colours == 1 ? "" : "s"}, from ${file.name}`);
            location.reload();
        } catch (err) {
            note(`${file.name} not used: ${err.message || err}`);
        }
    }

    if (files.length) {
        byid("pictures").hidden = false;
        byid("picopts").hidden = false;
        for (const file of files) {
            const item = document.createElement("li"), label = document.createElement("label");
            const input = document.createElement("input");
            input.type = "file";
            input.accept = ".png,.pic,image/png";
            input.addEventListener("change", () => input.files[0] && usepicture(input.files[0], file));
            label.append(file + " ", input);
            item.append(label, trailspictures.stored(name, file) ? " (your own)" : "");
            byid("picturelist").append(item);
        }
        byid("shipped").addEventListener("click", () => {
            trailspictures.forget(name);
            location.reload();
        });
        window.addEventListener("dragover", (e) => e.preventDefault());
        window.addEventListener("drop", (e) => {
            e.preventDefault();
            const file = e.dataTransfer?.files[0];
            if (file)
                usepicture(file);
        });
    }
    const told = sessionStorage.getItem("trails.note");
    if (told) {
        sessionStorage.removeItem("trails.note");
        note(told);
    }

    async function fetchfile(file) {
        const own = trailspictures.stored(name, file);
        if (own)
            return own;
        const got = await fetch(file, { cache: "no-cache" });
        if (!got.ok)
            return null; // the program finds it missing, as it would on disk
        return new Uint8Array(await got.arrayBuffer());
    }

    function download(bytes, type, file) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], { type }));
        link.download = file;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }
    const numbered = (n, ext) => `${name}-${String(n).padStart(4, "0")}.${ext}`;

    // F12 or PrintScreen: the picture downloads as NAME-NNNN.png.
    let pictures = 0;
    async function savepicture(pic) {
        const bytes = await palpng(pic.indices, 320, 200, pic.palette);
        const file = numbered(++pictures, "png");
        download(bytes, "image/png", file);
        note(`Saved ${file}`);
    }

    // F9: a recording starts, and at its end downloads as NAME-NNNN.gif.
    let recordings = 0;
    function recordstart(ok) {
        document.title = ok ? `${name}: recording (F9 stops)` : name;
        note(ok ? "Recording: F9 stops it" : "Cannot record here");
    }
    function recorded(bytes, frames) {
        document.title = name;
        if (frames < 0) {
            note("The recording failed");
            return;
        }
        const file = numbered(++recordings, "gif");
        download(bytes, "image/gif", file);
        note(`Saved ${file}: ${frames} frame${frames == 1 ? "" : "s"}, ${bytes.length} bytes`);
    }

    function run() {
        page.state = "running";
        status("");
        const main = Module.ccall("main", "number", [], [], { async: true });
        Promise.resolve(main).then(
            (code) => finish("ended", name + (code ? ` ended with status ${code}.` : " has ended.")),
            (err) => finish("failed", name + " stopped: " + err));
    }

    async function load() {
        const data = await Promise.all(files.map(fetchfile));
        window.Module = {
            canvas: byid("screen"),
            print: (line) => { byid("output").textContent += line + "\n"; },
            // What the program says on standard error (why it stopped) is
            // shown with its output.
            printErr: (line) => {
                byid("output").textContent += line + "\n";
                console.warn(line);
            },
            onpicture: (pic) => savepicture(pic).catch((err) => console.warn("picture not saved: " + err)),
            onrecordstart: recordstart,
            onrecording: recorded,
            onmode: (mode) => {
                byid("stage").hidden = mode != Module.pc.graphicsmode;
                byid("text").hidden = mode == Module.pc.graphicsmode;
            },
            preRun: [() => {
                files.forEach((file, i) => {
                    if (data[i])
                        Module.FS.writeFile(file, data[i]);
                });
            }],
            onRuntimeInitialized: run,
            onAbort: (what) => finish("failed", name + " stopped: " + what),
        };
        const script = document.createElement("script");
        script.src = name + ".js";
        script.onerror = () => finish("failed", name + ".js could not be loaded.");
        document.body.appendChild(script);
    }

    load().catch((err) => finish("failed", name + " could not be loaded: " + err));
})();
