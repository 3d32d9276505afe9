// arena.cpp - first fit over a chain of headers, as DOS keeps its memory.
#include "arena.h"

namespace {

// A block: this header, then `paras` paragraphs of its own.
struct headertype {
    uint32_t paras;
    uint32_t used;
    uint32_t spare[2];
};
static_assert(sizeof(headertype) == PARAGRAPH, "a header is one paragraph");

headertype *header(const arenatype *a, uint32_t para)
{
    return reinterpret_cast<headertype *>(a->base + static_cast<std::size_t>(para) * PARAGRAPH);
}

uint32_t next(const arenatype *a, uint32_t para)
{
    return para + 1 + header(a, para)->paras;
}

} // namespace

void arenainit(arenatype *a, void *region, std::size_t bytes)
{
    const auto start = reinterpret_cast<uintptr_t>(region);
    const std::size_t skip = (PARAGRAPH - start % PARAGRAPH) % PARAGRAPH;
    a->base = static_cast<uint8_t *>(region) + skip;
    a->paras = bytes > skip ? static_cast<uint32_t>((bytes - skip) / PARAGRAPH) : 0;
    if (a->paras > 0)
        *header(a, 0) = {a->paras - 1, 0, {}};
}

void *arenaalloc(arenatype *a, uint32_t paras)
{
    for (uint32_t p = 0; p < a->paras; p = next(a, p)) {
        headertype *h = header(a, p);
        if (h->used || h->paras < paras)
            continue;
        // What is left past the block becomes a free block of its own.
        if (h->paras > paras) {
            *header(a, p + 1 + paras) = {h->paras - paras - 1, 0, {}};
            h->paras = paras;
        }
        h->used = 1;
        return h + 1;
    }
    return nullptr;
}

// The chain is walked to the block, so that only a real block is freed;
// it is joined with a free block on either side, so that no two free
// blocks ever lie side by side.
bool arenafree(arenatype *a, void *block)
{
    uint32_t before = a->paras; // the free block just before p, if any
    for (uint32_t p = 0; p < a->paras; p = next(a, p)) {
        headertype *h = header(a, p);
        if (h + 1 != block) {
            before = h->used ? a->paras : p;
            continue;
        }
        if (!h->used)
            return false;
        h->used = 0;
        const uint32_t after = next(a, p);
        if (after < a->paras && !header(a, after)->used)
            h->paras += 1 + header(a, after)->paras;
        if (before < a->paras)
            header(a, before)->paras += 1 + h->paras;
        return true;
    }
    return false;
}
