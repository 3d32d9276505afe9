// tempdirtest.h - a fixture that runs each test in a fresh empty folder
// (the programs open their pictures by relative name) on a freshly booted
// simulated PC, and removes the folder afterwards.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "simpc.h"

class tempdirtest : public testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/trailstest.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tmp = dir;
        home = std::filesystem::current_path();
        std::filesystem::current_path(tmp);
        sim_boot();
    }

    void TearDown() override
    {
        sim_source(nullptr, nullptr);
        sim_onread(nullptr, nullptr);
        std::filesystem::current_path(home);
        std::filesystem::remove_all(tmp);
    }

    std::filesystem::path tmp, home;
};
