// Running paperlantern-tool from the tests, and reading what it writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct toolResult {
    int status = -1;  // exit status; -1 when the tool did not exit normally
    std::string out, err;
};

// Runs the tool with the arguments (no shell: each is one word).
toolResult runTool(const std::vector<std::string>& arguments);
// Runs a program found on PATH, standard output captured; -1 as status on failure to run.
toolResult runProgram(const std::vector<std::string>& arguments);
// A fresh folder of this test's own below the test temporary folder, removed when the test ends.
std::string freshFolder(const char* name);

struct picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
    const uint8_t* at(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};
// Reads an 8-bit RGB PNG; false when it is not one.
bool readPng(const std::string& path, picture& p);

struct rowline {
    double seconds;
    int order, row;
};
// The rows printed by positions; the time order 15 begins is in the line with order 15.
std::vector<rowline> parsePositions(const std::string& out);

// ffprobe's view of one stream ("v" or "a") of a video: codec_name, width, height, r_frame_rate,
// duration, nb_frames, profile and level.
std::map<std::string, std::string> probeStream(const std::string& file, const char* stream);
// The checksum of every decoded picture of a video, in order: one line each.
std::string decodedFrames(const std::string& file);

const std::string tool = TOOL_PATH;
const std::string modules = TEST_MODULES;
