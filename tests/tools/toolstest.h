// toolstest.h - a scratch folder per test and running the tools' programs.
//
//   scratch       fixture: dir is a fresh folder, removed afterwards;
//                 file(name) a path in it, exists(name), slurp(name) the
//                 bytes of a file, spill(name, bytes) writes one
//   tool(cmd)     runs a shell command line in the folder, with standard
//                 output and error kept in out and err; gives the exit status
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

class scratch : public ::testing::Test {
protected:
    std::string dir;
    std::string out;
    std::string err;

    void SetUp() override
    {
        std::string templ = ::testing::TempDir() + "toolsXXXXXX";
        ASSERT_NE(mkdtemp(&templ[0]), nullptr);
        dir = templ;
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    bool exists(const std::string &name) const { return std::filesystem::exists(file(name)); }

    std::vector<uint8_t> slurp(const std::string &name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void spill(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        std::ofstream o(file(name), std::ios::binary);
        o.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    int tool(const std::string &cmd)
    {
        const int status = std::system(("cd '" + dir + "' && " + cmd + " >stdout 2>stderr").c_str());
        const auto text = [this](const char *name) {
            const std::vector<uint8_t> b = slurp(name);
            std::filesystem::remove(file(name));
            return std::string(b.begin(), b.end());
        };
        out = text("stdout");
        err = text("stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
