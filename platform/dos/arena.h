// arena.h - memory blocks served from one region the way DOS serves its
// own memory: in paragraphs of 16 bytes, each block behind a header of one
// paragraph, the first free stretch that is large enough taken from its
// low end, free neighbours joined. A request is refused exactly when DOS,
// holding the same region, would refuse it.
//
//   arenatype heap;
//   arenainit(&heap, region, bytes);        // region: any address
//   void *p = arenaalloc(&heap, 7);         // 7 paragraphs, or null
//   arenafree(&heap, p);                    // true; false for anything
//                                           // not a block of heap
//
// A pointer that is not a live block of the arena (null, freed already,
// inside a block or outside the region) is refused with false and
// changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t PARAGRAPH = 16;

struct arenatype {
    uint8_t *base;  // the first header, on a paragraph boundary
    uint32_t paras; // the region's whole paragraphs from base
};

void arenainit(arenatype *a, void *region, std::size_t bytes);
void *arenaalloc(arenatype *a, uint32_t paras);
bool arenafree(arenatype *a, void *block);
