// landing.js - the landing page: trailslanding(programs) fills #choice from
// the build's table of the programs (programs.js) and the site's downloads
// (downloads.js, written by ./run site; empty when only the web programs
// were built). Every name on the page comes from those two tables.
//
//   trailslanding(trailsprograms);   // page.js shows it when no program is asked for
//
// A download entry: { kind, file, size, sha256 }, kind one of KINDS
// (others are left out).
// Nothing here can fail but a missing table, which shows no card.
"use strict";

(function () {
    // What a visitor does with each kind of download, in the order shown;
    // the cards offer those that hold the programs, for their system.
    const KINDS = {
        windows: { label: "Windows", system: "Windows",
                   what: "zip: unpack it anywhere and double-click a program's .exe (Windows 10 and 11, 64-bit)." },
        dos: { label: "DOS", system: "DOS", what: "zip: the .COM programs and their pictures, for DOS or DOSBox." },
        floppy: { label: "DOS floppy", system: "DOS",
                  what: "1.44 MB floppy image with the same files, for a real PC or an emulator." },
        debian: { label: "Debian", system: "Debian",
                  what: "package: install it, then start a program from the menu or by name:",
                  how: "sudo apt install ./FILE" },
        library: { label: "Debian, the library",
                   what: "package: the layer's headers, libraries and CMake package, to write programs of your own " +
                       "(see below):",
                   how: "sudo apt install ./FILE" },
        source: { label: "Source", what: "tarball: everything to build and test it yourself; start with",
                  how: "./run --help" },
    };
    // The keys of the web page (page.js, platform/web/webpc.js); every program reads
    // the same mouse.
    const KEYS = [
        ["Mouse, or a finger", "leads the chain"],
        ["Click, tap or Esc", "ends the program"],
        ["F12 or PrintScreen", "saves the picture as a PNG"],
        ["F9", "records a GIF; F9 again saves it"],
        ["F10", "lays a CRT look over the picture"],
    ];
    const NUMBERS = ["No", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"];
    const RECORDING = { width: 320, height: 240 };

    const byid = (id) => document.getElementById(id);

    function make(tag, props = {}, ...children) {
        const el = Object.assign(document.createElement(tag), props);
        el.append(...children);
        return el;
    }

    function joined(words) {
        return words.length < 2 ? words.join("") : words.slice(0, -1).join(", ") + " and " + words.at(-1);
    }

    function shortsize(size) {
        if (size < 1e6)
            return Math.max(1, Math.round(size / 1e3)) + " KB";
        return (size / 1e6).toFixed(size < 1e7 ? 1 : 0) + " MB";
    }

    const basename = (file) => file.slice(file.lastIndexOf("/") + 1);

    function downloadlink(d, text) {
        return make("a", { href: d.file, download: basename(d.file), className: "download", textContent: text });
    }

    function keys() {
        const list = make("dl", { className: "keys" });
        for (const [key, does] of KEYS)
            list.append(make("dt", {}, key), make("dd", {}, does));
        return list;
    }

    // The downloads that hold the programs, as links.
    function takehome(downloads, name) {
        const para = make("p", { className: "take" }, make("span", { className: "label" }, "Download " + name + ": "));
        const own = downloads.filter((d) => KINDS[d.kind].system);
        if (!own.length)
            para.append("see below.");
        for (const d of own)
            para.append(downloadlink(d, `${KINDS[d.kind].label} (${shortsize(d.size)})`), " ");
        return para;
    }

    function card(name, about, downloads) {
        const img = make("img", {
            src: name + ".gif",
            alt: `${name} running: ${about.summary}`,
            width: RECORDING.width,
            height: RECORDING.height,
        });
        // A program may have no recording yet: its frame says so instead.
        img.onerror = () => img.replaceWith(make("p", { className: "unrecorded" }, `No recording of ${name} yet.`));
        const start = make("a", { href: "?" + name, className: "start", textContent: "Start " + name });
        return make("li", { className: "card", id: "card-" + name },
            make("div", { className: "screen" }, img),
            make("div", { className: "about" },
                make("h2", {}, name),
                make("p", { className: "summary" }, about.summary.replace(/[^.!?]$/, "$&.")),
                start,
                keys(),
                takehome(downloads, name)));
    }

    // The full list: each file's size in bytes and its SHA-256, to check
    // what arrived.
    function filelist(downloads) {
        const list = byid("files");
        for (const d of downloads) {
            const kind = KINDS[d.kind];
            list.append(make("li", {},
                make("h3", {}, kind.label),
                make("p", {}, downloadlink(d, basename(d.file)), " ",
                    make("span", { className: "bytes" }, `${d.size.toLocaleString("en")} bytes`)),
                make("p", {}, kind.what,
                    ...(kind.how ? [" ", make("code", {}, kind.how.replace("FILE", basename(d.file)))] : [])),
                make("p", { className: "sum" }, "SHA-256 ", make("code", {}, d.sha256))));
        }
        byid("nofiles").hidden = downloads.length > 0;
    }

    // A still of a recording: the picture it shows now, on a canvas in its
    // place (drawn once the recording has loaded).
    function still(img) {
        const canvas = make("canvas", { width: RECORDING.width, height: RECORDING.height });
        canvas.setAttribute("role", "img");
        canvas.setAttribute("aria-label", img.alt);
        canvas.style.width = img.style.width;
        canvas.style.height = img.style.height;
        const draw = () => canvas.getContext("2d").drawImage(img, 0, 0);
        if (img.complete)
            draw();
        else
            img.addEventListener("load", draw, { once: true });
        return canvas;
    }

    // The recordings stand still while the button is pressed: from the
    // start for a visitor who asks for less motion, since they play on.
    function pause(stop) {
        byid("motion").setAttribute("aria-pressed", String(stop));
        for (const img of document.querySelectorAll("#programs .screen img")) {
            img.parentElement.querySelector("canvas")?.remove();
            img.hidden = stop;
            if (stop)
                img.after(still(img));
        }
    }

    // The recordings enlarged by the largest whole factor of device pixels
    // that fits the card (at most two CSS pixels a recording pixel), so
    // every pixel stays a sharp square; a card narrower than the
    // recording's own size is filled.
    function fitrecordings() {
        const ratio = window.devicePixelRatio || 1;
        for (const box of document.querySelectorAll("#programs .screen")) {
            const card = box.parentElement, style = getComputedStyle(card);
            const shown = [...box.children].find((e) => !e.hidden);
            const room = card.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
                (box.offsetWidth - shown.offsetWidth);
            const factor = Math.floor((Math.min(room, 2 * RECORDING.width) * ratio) / RECORDING.width);
            const width = room >= RECORDING.width ? (factor * RECORDING.width) / ratio : room;
            for (const el of box.children) {
                el.style.width = width + "px";
                el.style.height = (width * RECORDING.height) / RECORDING.width + "px";
            }
        }
    }

    window.trailslanding = function (programs) {
        const names = Object.keys(programs);
        const downloads = trailsdownloads.filter((d) => Object.hasOwn(KINDS, d.kind));
        const order = Object.keys(KINDS);
        downloads.sort((a, b) => order.indexOf(a.kind) - order.indexOf(b.kind));
        const systems = downloads.filter((d) => KINDS[d.kind].system).map((d) => KINDS[d.kind].system);
        const heading = joined(names);
        document.title = heading;
        byid("heading").textContent = heading;
        const count = NUMBERS[names.length] ?? names.length;
        byid("count").textContent = `${count} small graphics demo${names.length == 1 ? "" : "s"}`;
        byid("systems").textContent = systems.length ? ", or take " + (names.length == 1 ? "it" : "them") +
            " home for " + joined([...new Set(systems)]) : "";
        for (const name of names)
            byid("programs").append(card(name, programs[name], downloads));
        filelist(downloads);
        byid("choice").hidden = false; // measured as shown
        fitrecordings();
        window.addEventListener("resize", fitrecordings);
        byid("motion").addEventListener("click",
            () => pause(byid("motion").getAttribute("aria-pressed") != "true"));
        pause(matchMedia("(prefers-reduced-motion: reduce)").matches);
    };
})();
