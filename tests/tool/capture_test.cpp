// capture: the whole show of the fast module as a video, and as frames and a WAV.
#include <cstdio>
#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "tool_support.h"
#include "tools/files/files.h"

namespace {

std::string readBytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(readFile(path.c_str(), bytes)) << path;
    return bytes;
}

const int fps = 30;  // not the default 60: the file must carry the rate asked for

double orderFifteenStarts() {
    toolResult r = runTool({"positions", "--module", modules + "/fast.xm"});
    for (const rowline& line : parsePositions(r.out))
        if (line.order == 15) return line.seconds;
    return -1;
}

// Drawn by one worker and by three at once, segment by segment: the same file to the byte.
TEST(capture, encodesTheWholeShowAt1024By768WithItsSoundAlikeByOneWorkerOrMore) {
    std::string folder = freshFolder("capture");
    double end = orderFifteenStarts();
    ASSERT_GT(end, 5.0);
    std::string files[2] = {folder + "/one.mp4", folder + "/three.mp4"};
    for (const std::string& file : files) {
        const char* jobs = file == files[0] ? "1" : "3";
        toolResult r = runTool({"capture", "-o", file, "--fps", std::to_string(fps), "--jobs", jobs,
                                "--module", modules + "/fast.xm"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Its standard error is a pipe here, not a terminal: no progress bar in it (tool.progress-capture
        // sees the bar on a terminal).
        EXPECT_EQ(r.err.find("real time"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    }
    auto video = probeStream(files[0], "v");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], "1024");
    EXPECT_EQ(video["height"], "768");
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    double duration = std::stod(video["duration"]);
    EXPECT_NEAR(duration, end, 1.0 / fps) << "the show ends as order 15 begins";
    auto audio = probeStream(files[0], "a");
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_NEAR(std::stod(audio["duration"]), duration, 1.0 / fps);

    std::string first = decodedFrames(files[0]);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), std::stol(video["nb_frames"]));
    EXPECT_EQ(first, decodedFrames(files[1]));
    EXPECT_EQ(readBytes(files[0]), readBytes(files[1]));
    // Nothing of the segments is left beside the video.
    int entries = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.' || std::string(e->d_name).size() > 2;
        closedir(d);
    }
    EXPECT_EQ(entries, 2);
}

TEST(capture, framesModeWritesNumberedPicturesAndAWavAsLongAsThem) {
    std::string folder = freshFolder("frames") + "/frames";  // made by the tool
    toolResult r = runTool({"capture", "--frames", folder, "--fps", std::to_string(fps), "--jobs", "1",
                            "--module", modules + "/fast.xm"});
    ASSERT_EQ(r.status, 0) << r.err;
    int pictures = 0;
    bool otherFiles = false;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == ".." || name == "audio.wav") continue;
            if (name.size() == 10 && name.substr(6) == ".png")
                pictures++;
            else
                otherFiles = true;
        }
        closedir(d);
    }
    EXPECT_FALSE(otherFiles);
    double end = orderFifteenStarts();
    EXPECT_NEAR(double(pictures) / fps, end, 1.0 / fps);
    char last[32];
    std::snprintf(last, sizeof last, "/%06d.png", pictures - 1);
    picture p;
    ASSERT_TRUE(readPng(folder + last, p));  // numbered from 000000 without a gap
    EXPECT_EQ(p.width, 1024);
    EXPECT_EQ(p.height, 768);

    struct stat wav;
    ASSERT_EQ(stat((folder + "/audio.wav").c_str(), &wav), 0);
    // 44-byte header, then 16-bit stereo: exactly the frames' time of sound.
    EXPECT_EQ(int64_t(wav.st_size) - 44, int64_t(pictures) * (44100 / fps) * 4);

    // Drawn in segments by two workers: every picture and the sound to the byte.
    std::string second = freshFolder("frames-in-segments") + "/frames";
    toolResult parallel = runTool({"capture", "--frames", second, "--fps", std::to_string(fps), "--jobs", "2",
                                   "--module", modules + "/fast.xm"});
    ASSERT_EQ(parallel.status, 0) << parallel.err;
    for (int i = 0; i < pictures; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", i);
        ASSERT_EQ(readBytes(folder + name), readBytes(second + name)) << name;
    }
    EXPECT_EQ(readBytes(folder + "/audio.wav"), readBytes(second + "/audio.wav"));
}

}  // namespace
