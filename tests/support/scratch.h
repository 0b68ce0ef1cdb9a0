// Scratch folders of one test process in the test temporary folder: each is removed, with all that
// the test and the programs it ran wrote into it, when the process ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// Removes path and everything below it; links are removed, never followed.
inline void removeTree(const std::string& path) {
    nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
            std::remove(p);
            return 0;  // on with the rest when one cannot be removed
        },
        16, FTW_DEPTH | FTW_PHYS);
}

inline std::vector<std::string>& scratchFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// A fresh folder named after name and this process below the test temporary folder; empty when it
// cannot be made.
inline std::string scratchFolder(const char* name) {
    if (scratchFolders().empty())
        std::atexit([] {
            for (const std::string& f : scratchFolders()) removeTree(f);
        });
    std::string pattern = testing::TempDir() + name + "-" + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    if (!mkdtemp(path.data())) return std::string();
    scratchFolders().push_back(path.data());
    return path.data();
}
