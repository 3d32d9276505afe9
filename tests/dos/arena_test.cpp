// The DOS backend's sub-allocator against a plain model of DOS's own
// memory chain, which joins free neighbours only when it searches (as DOS
// does) where the arena joins them when it frees.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"

namespace {

struct blocktype {
    uint32_t start, paras; // the header's paragraph and the block's size
    bool used;
};

// The model: first fit over the chain, joining free runs on the way.
struct modeltype {
    std::vector<blocktype> chain;

    explicit modeltype(uint32_t paras)
    {
        if (paras > 0)
            chain.push_back({0, paras - 1, false});
    }

    long alloc(uint32_t paras)
    {
        for (std::size_t i = 0; i < chain.size(); i++) {
            if (chain[i].used)
                continue;
            while (i + 1 < chain.size() && !chain[i + 1].used) {
                chain[i].paras += 1 + chain[i + 1].paras;
                chain.erase(chain.begin() + static_cast<long>(i) + 1);
            }
            if (chain[i].paras < paras)
                continue;
            if (chain[i].paras > paras)
                chain.insert(chain.begin() + static_cast<long>(i) + 1,
                             {chain[i].start + 1 + paras, chain[i].paras - paras - 1, false});
            chain[i].paras = paras;
            chain[i].used = true;
            return chain[i].start + 1;
        }
        return -1;
    }

    void release(long data)
    {
        for (auto &b : chain)
            if (b.start + 1 == static_cast<uint32_t>(data))
                b.used = false;
    }
};

struct fixture {
    alignas(16) uint8_t region[16 * 600];
    arenatype a;
};

void *at(fixture &f, long para)
{
    return para < 0 ? nullptr : f.region + para * PARAGRAPH;
}

} // namespace

// Random requests and releases, some larger than what is free: the arena
// gives the model's blocks and refusals, and no block's bytes are touched
// by the others' headers.
TEST(Arena, ServesAndRefusesAsDos)
{
    for (unsigned seed = 1; seed <= 20; seed++) {
        auto *f = new fixture;
        arenainit(&f->a, f->region, sizeof f->region);
        modeltype model(600);
        std::mt19937 rng(seed);
        struct livetype {
            uint8_t *p;
            uint32_t paras;
            uint8_t fill;
        };
        std::vector<livetype> live;
        int refused = 0;
        for (int step = 0; step < 3000; step++) {
            if (live.empty() || rng() % 5 < 3) {
                const uint32_t paras = rng() % 4 == 0 ? rng() % 300 : rng() % 12;
                auto *p = static_cast<uint8_t *>(arenaalloc(&f->a, paras));
                ASSERT_EQ(p, at(*f, model.alloc(paras))) << "seed " << seed << " step " << step;
                if (!p) {
                    refused++;
                    continue;
                }
                const auto fill = static_cast<uint8_t>(step);
                std::memset(p, fill, paras * PARAGRAPH);
                live.push_back({p, paras, fill});
            } else {
                const std::size_t i = rng() % live.size();
                const livetype b = live[i];
                for (uint32_t k = 0; k < b.paras * PARAGRAPH; k++)
                    ASSERT_EQ(b.p[k], b.fill) << "seed " << seed << ": a block's bytes changed";
                ASSERT_TRUE(arenafree(&f->a, b.p));
                model.release((b.p - f->region) / PARAGRAPH);
                live[i] = live.back();
                live.pop_back();
            }
        }
        EXPECT_GT(refused, 0) << "seed " << seed << ": the region never filled";
        delete f;
    }
}

// The region's last paragraph is usable and one more is refused; what is
// freed can be taken whole again, its neighbours joined on both sides.
TEST(Arena, FullAndJoined)
{
    auto *f = new fixture;
    arenainit(&f->a, f->region, 16 * 10);
    EXPECT_EQ(arenaalloc(&f->a, 10), nullptr);
    void *all = arenaalloc(&f->a, 9);
    EXPECT_EQ(all, f->region + 16);
    EXPECT_EQ(arenaalloc(&f->a, 0), nullptr);
    ASSERT_TRUE(arenafree(&f->a, all));
    void *a = arenaalloc(&f->a, 2), *b = arenaalloc(&f->a, 2), *c = arenaalloc(&f->a, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(arenaalloc(&f->a, 1), nullptr); // the 0 left behind c holds no more
    ASSERT_TRUE(arenafree(&f->a, a));
    ASSERT_TRUE(arenafree(&f->a, c));
    EXPECT_EQ(arenaalloc(&f->a, 6), nullptr);
    ASSERT_TRUE(arenafree(&f->a, b));
    EXPECT_EQ(arenaalloc(&f->a, 9), f->region + 16);
    delete f;
}

// Pointers that are no live block are refused and change nothing.
TEST(Arena, RefusesWhatIsNoBlock)
{
    auto *f = new fixture;
    arenainit(&f->a, f->region + 5, 16 * 8 + 4); // 11 bytes skipped to the paragraph: 7 whole ones remain
    EXPECT_EQ(f->a.base, f->region + 16);
    EXPECT_EQ(f->a.paras, 7u);
    auto *p = static_cast<uint8_t *>(arenaalloc(&f->a, 2));
    ASSERT_NE(p, nullptr);
    uint8_t outside[16];
    const struct {
        const char *what;
        void *block;
    } cases[] = {{"null", nullptr},
                 {"inside the block", p + 16},
                 {"the free block's place", p + 48},
                 {"the header", p - 16},
                 {"outside the region", outside}};
    for (const auto &c : cases)
        EXPECT_FALSE(arenafree(&f->a, c.block)) << c.what;
    EXPECT_EQ(arenaalloc(&f->a, 4), nullptr); // 2 + 1 + 3 free: the chain as it was
    EXPECT_EQ(arenaalloc(&f->a, 3), p + 48);
    ASSERT_TRUE(arenafree(&f->a, p));
    EXPECT_FALSE(arenafree(&f->a, p)) << "freed twice";
    delete f;
}
