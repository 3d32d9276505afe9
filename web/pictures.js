// pictures.js - the user's own pictures for a program, converted in the
// page by pictool's own code (picweb.js, built from tools/picconv).
//
//   trailspictures.convert(file, opts)   a promise of { bytes, width,
//                        height, colours } for a dropped or chosen File: a
//                        PNG decoded by the browser and converted as
//                        `pictool topic --fit` does (opts.dither,
//                        opts.aspect as its options), a picture file taken
//                        as it stands but for the bytes after its last
//                        pixel, which no program reads. Rejects with the
//                        reason.
//   trailspictures.stored(prog, file)    the bytes kept for this tab in
//                        place of the program's picture `file`, or null
//   trailspictures.store(prog, file, bytes) / forget(prog)
//                        store throws, with the reason, when the tab's
//                        storage has no room for the bytes
// The pictures are kept in sessionStorage, so they last until the tab is
// closed. The browser decodes a PNG to colours: a palette image's own
// indices are not looked at, only its colours.
"use strict";

const trailspictures = (function () {
    const MAXPIXELS = 4096 * 4096; // larger images are refused before decoding
    let module = null;

    function load() {
        module ??= new Promise((resolve, reject) => {
            const script = document.createElement("script");
            script.src = "picweb.js";
            script.onload = () => picweb().then(resolve, reject);
            script.onerror = () => reject(new Error("picweb.js could not be loaded"));
            document.head.append(script);
        });
        return module;
    }

    // Runs fn(pointer) with `bytes` copied into the module's memory.
    function withbytes(m, bytes, fn) {
        const p = m._malloc(bytes.length || 1);
        if (!p)
            throw new Error("not enough memory");
        try {
            m.HEAPU8.set(bytes, p);
            return fn(p);
        } finally {
            m._free(p);
        }
    }

    function toolarge(width, height) {
        if (width * height > MAXPIXELS)
            throw new Error(`the image is ${width} x ${height}, too large: at most ${MAXPIXELS} pixels`);
    }

    // A PNG's size, from its header, is checked before the browser decodes
    // it: one too large for the browser would only be "not readable".
    async function pngsize(file) {
        const head = new DataView(await file.slice(0, 24).arrayBuffer());
        if (head.byteLength == 24 && head.getUint32(12) == 0x49484452) // "IHDR"
            toolarge(head.getUint32(16), head.getUint32(20));
    }

    async function rgba(file) {
        await pngsize(file);
        const image = await createImageBitmap(file, { premultiplyAlpha: "none", colorSpaceConversion: "none" })
            .catch(() => { throw new Error("not an image the browser can read"); });
        try {
            toolarge(image.width, image.height);
            const canvas = document.createElement("canvas");
            canvas.width = image.width;
            canvas.height = image.height;
            const g = canvas.getContext("2d", { willReadFrequently: true });
            g.drawImage(image, 0, 0);
            return g.getImageData(0, 0, image.width, image.height);
        } finally {
            image.close();
        }
    }

    async function convert(file, opts = {}) {
        const m = await load();
        const png = file.type == "image/png" || /\.png$/i.test(file.name);
        let ok;
        if (!png && /\.pic$/i.test(file.name)) {
            const bytes = new Uint8Array(await file.arrayBuffer());
            ok = withbytes(m, bytes, (p) => m._picweb_checkpic(p, bytes.length));
        } else {
            const img = await rgba(file);
            ok = withbytes(m, img.data, (p) => m._picweb_topic(p, img.width, img.height, opts.dither ? 1 : 0,
                opts.aspect ? 1 : 0));
        }
        if (!ok)
            throw new Error(m.UTF8ToString(m._picweb_error()));
        const at = m._picweb_data();
        return {
            bytes: m.HEAPU8.slice(at, at + m._picweb_size()),
            width: m._picweb_width(),
            height: m._picweb_height(),
            colours: m._picweb_colours(),
        };
    }

    const key = (prog, file) => `trails.${prog}.${file}`;

    function stored(prog, file) {
        const text = sessionStorage.getItem(key(prog, file));
        return text == null ? null : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    }

    function store(prog, file, bytes) {
        let text = "";
        for (let i = 0; i < bytes.length; i += 8192)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        try {
            sessionStorage.setItem(key(prog, file), btoa(text));
        } catch {
            throw new Error(`${bytes.length} bytes do not fit the storage this tab keeps pictures in`);
        }
    }

    function forget(prog) {
        for (const k of Object.keys(sessionStorage))
            if (k.startsWith(`trails.${prog}.`))
                sessionStorage.removeItem(k);
    }

    return { convert, stored, store, forget };
})();
