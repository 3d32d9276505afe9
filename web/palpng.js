// palpng.js - paletted PNG images in the page.
//
//   palpng(pixels, w, h, palette)   a promise of the bytes (Uint8Array) of
//                                   an 8-bit palette PNG of w x h pixels:
//                                   `pixels` holds w*h colour indices row
//                                   by row from the top, `palette` 256 RGB
//                                   triples of 8 bits (768 bytes)
// The image data is compressed by the browser (CompressionStream).
"use strict";

const palpng = (function () {
    const crctable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crctable[n] = c >>> 0;
    }

    function crc32(bytes) {
        let c = 0xffffffff;
        for (const b of bytes)
            c = crctable[(c ^ b) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    }

    // One chunk: length, type, data, and the CRC of type and data.
    function chunk(type, data) {
        const out = new Uint8Array(12 + data.length), view = new DataView(out.buffer);
        view.setUint32(0, data.length);
        for (let i = 0; i < 4; i++)
            out[4 + i] = type.charCodeAt(i);
        out.set(data, 8);
        view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
        return out;
    }

    async function deflate(bytes) {
        const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
        return new Uint8Array(await new Response(stream).arrayBuffer());
    }

    return async function (pixels, w, h, palette) {
        const header = new Uint8Array(13), view = new DataView(header.buffer);
        view.setUint32(0, w);
        view.setUint32(4, h);
        header.set([8, 3, 0, 0, 0], 8); // 8 bits, palette, deflate, no filter, no interlace
        // Each row after a filter byte of 0 (none).
        const rows = new Uint8Array((w + 1) * h);
        for (let r = 0; r < h; r++)
            rows.set(pixels.subarray(r * w, (r + 1) * w), r * (w + 1) + 1);
        const parts = [
            new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
            chunk("IHDR", header),
            chunk("PLTE", palette),
            chunk("IDAT", await deflate(rows)),
            chunk("IEND", new Uint8Array(0)),
        ];
        return new Uint8Array(await new Blob(parts).arrayBuffer());
    };
})();
