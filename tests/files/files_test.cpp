// Whole files read: every byte of a file larger than one read, and the paths that cannot be read.
#include "tools/files/files.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(files, readsEveryByteOfAFileLongerThanOneRead) {
    std::string path = testing::TempDir() + "files-" + std::to_string(getpid()) + ".bin";
    std::vector<uint8_t> written(200000);
    for (size_t i = 0; i < written.size(); i++) written[i] = uint8_t(i * 7 + i / 251);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(written.data(), 1, written.size(), f), written.size());
    std::fclose(f);
    std::vector<uint8_t> bytes;
    std::string text;
    EXPECT_TRUE(readFile(path.c_str(), bytes));
    EXPECT_TRUE(readFile(path.c_str(), text));
    std::remove(path.c_str());
    EXPECT_EQ(bytes, written);
    EXPECT_EQ(text, std::string(written.begin(), written.end()));
}

TEST(files, aMissingFileOrAFolderIsNotRead) {
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string text = "kept?";
    EXPECT_FALSE(readFile("/no/such/file", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(readFile("/", text));  // a folder opens but gives no bytes
    EXPECT_TRUE(text.empty());
}

}  // namespace
