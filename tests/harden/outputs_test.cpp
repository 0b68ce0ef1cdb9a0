// paperlantern-tool's outputs under pressure: a full disk, /dev/full, an end signal or a kill in the
// middle, a FIFO in the output's place, a path too long, a listing that never ends. Whatever
// happens, an output is whole under its name or not there at all (no temporary left either), the
// tool says why in one line and ends with a status that is not 0, and no ffmpeg outlives it.
//
// The tests are the tool's parent and its children's reaper (PR_SET_CHILD_SUBREAPER): an ffmpeg the
// tool leaves behind comes to them, and is counted.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "tests/tool/tool_support.h"
#include "tools/files/files.h"

namespace {

const std::string fixtures = HARDEN_FIXTURES;
const std::string fast = modules + "/fast.xm";             // 9.4 s, 565 frames at 60 fps
const std::string twoOrders = modules + "/two-orders.xm";  // 1.3 s, 76 frames
const int capSeconds = 120;  // a safety cap only: a hang fails at it, nothing is timed by it

double nowSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// How a run of the tool ended.
struct ending {
    bool exited = false;
    int status = -1;  // when it exited
    int signal = 0;   // the signal that ended it, when it did not exit
    bool hung = false;
    std::string err;
};

// The tool started with standard error into a pipe, and standard output into another (read away
// too) or, with stdoutPath, into that file ("/dev/full"); environment's NAME=VALUE entries set in
// the child.
struct running {
    pid_t pid = -1;
    int err = -1, out = -1;
    std::string errText;
};

running start(const std::vector<std::string>& arguments, const char* stdoutPath = nullptr,
              const std::vector<std::string>& environment = {}) {
    running r;
    int errPipe[2], outPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) return r;
    std::vector<std::string> all = {tool};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    r.pid = fork();
    if (r.pid == 0) {
        dup2(errPipe[1], 2);
        if (stdoutPath) {
            int fd = open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
        } else {
            dup2(outPipe[1], 1);
        }
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    close(outPipe[1]);
    r.err = errPipe[0];
    r.out = outPipe[0];
    return r;
}

// Reads what the tool says until it ends; kills it at the cap.
ending finish(running& r) {
    ending e;
    double giveUp = nowSeconds() + capSeconds;
    pollfd fds[2] = {{r.err, POLLIN, 0}, {r.out, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        int left = int((giveUp - nowSeconds()) * 1000);
        if (left <= 0 || poll(fds, 2, left) == 0) {
            e.hung = true;
            kill(r.pid, SIGKILL);
            break;
        }
        for (pollfd& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = read(f.fd, buffer, sizeof buffer);
            if (n > 0) {
                if (f.fd == r.err) r.errText.append(buffer, size_t(n));
            } else {
                close(f.fd);
                f.fd = -1;
                open--;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(r.pid, &status, 0);
    e.exited = WIFEXITED(status);
    e.status = e.exited ? WEXITSTATUS(status) : -1;
    e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    e.err = r.errText;
    return e;
}

ending runTo(const std::vector<std::string>& arguments, const char* stdoutPath = nullptr) {
    running r = start(arguments, stdoutPath);
    return finish(r);
}

// Children of ours that are not ours: what the tools left behind, reparented here. Waits for them
// up to the cap (an ffmpeg killed on the tool's death takes a moment to go), kills what is left.
int leftBehind() {
    double giveUp = nowSeconds() + 30;
    for (;;) {
        int status = 0;
        pid_t p = waitpid(-1, &status, WNOHANG);
        if (p < 0) return 0;  // no children at all
        if (p > 0) continue;
        if (nowSeconds() > giveUp) break;
        usleep(20000);
    }
    int left = 0;
    // Those still running: kill them, so that one test's leftovers do not fail the next.
    DIR* d = opendir("/proc");
    while (struct dirent* e = d ? readdir(d) : nullptr) {
        pid_t p = atoi(e->d_name);
        if (p <= 0) continue;
        std::string stat;
        if (!readFile(("/proc/" + std::string(e->d_name) + "/stat").c_str(), stat)) continue;
        size_t close = stat.rfind(')');
        int parent = close == std::string::npos ? 0 : atoi(stat.c_str() + close + 4);
        if (parent == getpid()) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
            left++;
        }
    }
    if (d) closedir(d);
    return left;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    while (struct dirent* e = d ? readdir(d) : nullptr)
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
    return text.empty() ? "nothing" : text;
}

// The lines said on standard error, without the progress bar's.
int linesSaid(const std::string& err) {
    int lines = 0;
    for (char c : err) lines += c == '\n';
    return lines;
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A tmpfs of its own, filled to the last byte, where a test may mount one (root); else it skips.
class fulldisk {
public:
    std::string folder;
    bool mounted = false;
    explicit fulldisk(const char* name) {
        folder = freshFolder(name);
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted) return;
        // Filled: the files made later get their names, and no byte of data.
        int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::vector<char> block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {}
        close(fd);
    }
    ~fulldisk() {
        if (mounted) umount2(folder.c_str(), MNT_DETACH);
    }
    // What the tool left there, the filler apart.
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const std::string& n : namesIn(folder))
            if (n != "filler") names.push_back(n);
        return names;
    }
};

class outputs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

// Every output onto a full disk: status 1, one line with the reason, nothing left there.
TEST_F(outputs, onAFullDiskNothingIsLeftAndTheToolSaysWhy) {
    fulldisk disk("full");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    const std::string d = disk.folder;
    struct diskCase {
        std::vector<std::string> arguments;
    } cases[] = {
        {{"hashes", "--module", twoOrders, "-o", d + "/listing.txt"}},
        {{"bench", "--module", twoOrders, "--marks", d + "/marks.txt"}},
        {{"sheet", "--module", twoOrders, "-o", d + "/sheet.png"}},
        {{"still", "--module", twoOrders, "--at", "0.5", "-o", d + "/stills/new"}},
        {{"capture", "--module", twoOrders, "--size", "160x120", "-o", d + "/video.mp4"}},
        {{"capture", "--module", twoOrders, "--size", "160x120", "--frames", d + "/frames"}},
        {{"framing", "--module", twoOrders, "--frames", d + "/measured"}},
    };
    for (const diskCase& c : cases) {
        ending e = runTo(c.arguments);
        std::string what = c.arguments[0] + " " + c.arguments.back();
        EXPECT_TRUE(e.exited && e.status == 1) << what << ": status " << e.status << ", " << e.err;
        EXPECT_NE(e.err.find("No space left on device"), std::string::npos) << what << ": " << e.err;
        EXPECT_EQ(linesSaid(e.err), 1) << what << ": " << e.err;
        EXPECT_EQ(joined(disk.left()), "nothing") << what;
        EXPECT_EQ(leftBehind(), 0) << what;
    }
}

// ffmpeg that fails to write its trailer says so and ends with status 0 (a disk full at that
// moment left an MP4 without its index): what it says fails the capture too, in one line. Played
// here by a stand-in ffmpeg on the PATH that takes the frames (a segment's, on pipe 3), writes half a
// file and says what ffmpeg said.
TEST_F(outputs, aCaptureFailsWhenFfmpegSaysItFailedWhateverItsStatus) {
    std::string bin = freshFolder("fake-ffmpeg"), out = freshFolder("fake-out");
    std::string script =
        "#!/bin/sh\n"
        "for last; do :; done\n"
        "if [ -e /dev/fd/3 ]; then cat <&3 >/dev/null; fi\n"
        "printf 'ftypisom half a video' >\"${last#file:}\"\n"
        "echo \"Error writing trailer of $last: No space left on device\" >&2\n"
        "exit 0\n";
    FILE* f = fopen((bin + "/ffmpeg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(script.c_str(), f);
    fclose(f);
    chmod((bin + "/ffmpeg").c_str(), 0755);
    std::string path = "PATH=" + bin + ":" + getenv("PATH");
    running r =
        start({"capture", "--module", twoOrders, "--size", "160x120", "-o", out + "/c.mp4"}, nullptr, {path});
    ending e = finish(r);
    EXPECT_TRUE(e.exited && e.status == 1) << "status " << e.status << ", " << e.err;
    EXPECT_NE(e.err.find("No space left on device"), std::string::npos) << e.err;
    EXPECT_EQ(linesSaid(e.err), 1) << "one line, whatever the workers: " << e.err;
    EXPECT_EQ(e.err.find(" frames, "), std::string::npos) << "the success line: " << e.err;
    EXPECT_EQ(joined(namesIn(out)), "nothing");
}

// Standard output that cannot be written: a full one, /dev/full. Status 1 and why, not 0.
TEST_F(outputs, standardOutputThatCannotBeWrittenFailsTheCommand) {
    std::string folder = freshFolder("stdout");
    std::string listing = folder + "/listing.txt";
    ASSERT_EQ(runTool({"hashes", "--module", twoOrders, "-o", listing}).status, 0);
    const std::vector<std::string> cases[] = {
        {"positions", "--module", fast},
        {"info", "--module", fast},
        {"hashes", "--module", twoOrders},
        {"hashes", "--compare", listing, listing},
        {"--help"},
        {"positions", "--help"},
    };
    for (const auto& arguments : cases) {
        ending e = runTo(arguments, "/dev/full");
        EXPECT_TRUE(e.exited && e.status == 1) << arguments[0] << ": status " << e.status << ", " << e.err;
        EXPECT_NE(e.err.find("cannot write to standard output: No space left on device"), std::string::npos)
            << arguments[0] << ": " << e.err;
        EXPECT_EQ(linesSaid(e.err), 1) << arguments[0] << ": " << e.err;
    }
}

// An end signal in the middle of a run: the tool ends by it, after one line; nothing of the output is
// left, and ffmpeg goes with the tool. SIGKILL leaves the tool no word, but ffmpeg still goes (the
// parent-death signal) and nothing is left under the output's own name.
TEST_F(outputs, anEndSignalInTheMiddleLeavesNoOutputAndNoFfmpeg) {
    struct signalCase {
        int sig;
        std::vector<std::string> arguments;  // the output last
    } cases[] = {
        {SIGINT, {"capture", "--module", fast, "-o"}},  {SIGTERM, {"capture", "--module", fast, "-o"}},
        {SIGHUP, {"capture", "--module", fast, "-o"}},  {SIGTERM, {"capture", "--module", fast, "--frames"}},
        {SIGINT, {"hashes", "--module", fast, "-o"}},   {SIGTERM, {"sheet", "--module", fast, "-o"}},
        {SIGKILL, {"capture", "--module", fast, "-o"}},
    };
    for (const signalCase& c : cases) {
        std::string folder = freshFolder("signal");
        std::string target = folder + "/out";
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(target);
        running r = start(arguments);
        // Under way once something is written into the folder (the output, or its temporary).
        double giveUp = nowSeconds() + capSeconds;
        while (namesIn(folder).empty() && nowSeconds() < giveUp) usleep(10000);
        usleep(200000);  // into the frames
        kill(r.pid, c.sig);
        ending e = finish(r);
        std::string what = std::string(strsignal(c.sig)) + ", " + c.arguments[0] + " " + c.arguments.back();
        EXPECT_FALSE(e.exited) << what << ": status " << e.status << ", " << e.err;
        EXPECT_EQ(e.signal, c.sig) << what;
        EXPECT_FALSE(exists(target)) << what << ": the output is there";
        if (c.sig != SIGKILL) {
            EXPECT_EQ(joined(namesIn(folder)), "nothing") << what;
            EXPECT_EQ(linesSaid(e.err), 1) << what << ": " << e.err;
            EXPECT_NE(e.err.find("ended by "), std::string::npos) << what << ": " << e.err;
        }
        EXPECT_EQ(leftBehind(), 0) << what << ": ffmpeg outlived the tool";
    }
}

// A FIFO named as the output: refused at once when nobody reads it (a video always: ffmpeg goes back
// into its file), written straight through when somebody does.
TEST_F(outputs, aFifoInTheOutputsPlaceIsRefusedOrWrittenWithoutWaiting) {
    std::string folder = freshFolder("fifo");
    std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct fifoCase {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"capture", "--module", twoOrders, "-o", fifo}, "a FIFO, not a file"},
        {{"sheet", "--module", twoOrders, "-o", fifo}, "a FIFO nobody reads"},
        {{"hashes", "--module", twoOrders, "-o", fifo}, "a FIFO nobody reads"},
        {{"bench", "--module", twoOrders, "--marks", fifo}, "a FIFO nobody reads"},
    };
    for (const fifoCase& c : cases) {
        ending e = runTo(c.arguments);
        EXPECT_FALSE(e.hung) << c.arguments[0] << " waited on the FIFO";
        EXPECT_TRUE(e.exited && e.status == 1) << c.arguments[0] << ": status " << e.status << ", " << e.err;
        EXPECT_NE(e.err.find(c.says), std::string::npos) << c.arguments[0] << ": " << e.err;
        EXPECT_EQ(leftBehind(), 0) << c.arguments[0];
    }
    // With a reader: the listing goes through it whole. The reader's end is open before the tool
    // starts (without waiting for a writer), and read until the listing's last line has come: until
    // a writer opens it, and after it closed it, it reads as ended.
    int reading = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    running r = start({"hashes", "--module", twoOrders, "-o", fifo});
    std::string got;
    double giveUp = nowSeconds() + capSeconds;
    auto whole = [&] { return got.find("\naudio ") != std::string::npos && got.back() == '\n'; };
    while (!whole() && nowSeconds() < giveUp) {
        char buffer[4096];
        ssize_t n = read(reading, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, size_t(n));
        else
            usleep(10000);
    }
    close(reading);
    ending e = finish(r);
    EXPECT_TRUE(e.exited && e.status == 0) << e.err;
    EXPECT_NE(got.find("\naudio "), std::string::npos) << got.substr(0, 200);
    EXPECT_TRUE(exists(fifo));  // still the FIFO, not replaced by a file
}

// A path longer than the system's paths: refused with why, and no folder of it made on the way.
TEST_F(outputs, aPathTooLongIsRefusedAndLeavesNoFoldersBehind) {
    std::string folder = freshFolder("long");
    std::string path = folder;
    while (path.size() < 5043) path += "/" + std::string(200, 'd');
    const std::vector<std::string> cases[] = {
        {"still", "--module", twoOrders, "--at", "0.5", "-o", path},
        {"capture", "--module", twoOrders, "--frames", path},
        {"sheet", "--module", twoOrders, "-o", path + ".png"},
        {"hashes", "--module", twoOrders, "-o", path + ".txt"},
    };
    for (const auto& arguments : cases) {
        ending e = runTo(arguments);
        EXPECT_TRUE(e.exited && e.status == 1) << arguments[0] << ": status " << e.status << ", " << e.err;
        EXPECT_EQ(linesSaid(e.err), 1) << arguments[0] << ": " << e.err;
        EXPECT_EQ(joined(namesIn(folder)), "nothing") << arguments[0];
    }
}

// --against reads at most what a listing can hold, and says what is wrong in printable words.
TEST_F(outputs, aListingThatIsNoneIsRefusedWithPrintableWords) {
    std::string folder = freshFolder("against");
    std::string junk = folder + "/junk.txt";
    FILE* f = fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("\x1b[2J\x07\r\x01\xff binary\n", f);
    fclose(f);
    const std::string cases[] = {"/dev/zero", junk, "/dev/urandom"};
    for (const std::string& against : cases) {
        for (const char* how : {"--against", "--compare"}) {
            std::vector<std::string> arguments = {"hashes", "--module", twoOrders, how, against};
            if (!std::strcmp(how, "--compare")) arguments = {"hashes", how, against, against};
            ending e = runTo(arguments);
            EXPECT_FALSE(e.hung) << how << " " << against;
            EXPECT_TRUE(e.exited && e.status == 2) << how << " " << against << ": status " << e.status;
            EXPECT_EQ(linesSaid(e.err), 1) << how << " " << against << ": " << e.err;
            EXPECT_LT(e.err.size(), 400u) << how << " " << against;
            for (char c : e.err.substr(0, e.err.size() - 1))
                EXPECT_TRUE(c >= 0x20 && c < 0x7f)
                    << how << " " << against << ": byte " << int(c) << " in " << e.err;
        }
    }
}

// Started with standard error closed, a capture's files take no word of the tool's: its WAV is one
// whole WAV (its header counts every byte after it).
TEST_F(outputs, aToolStartedWithoutStandardErrorWritesWholeFiles) {
    std::string folder = freshFolder("closed");
    std::string frames = folder + "/frames";
    pid_t child = fork();
    if (child == 0) {
        close(2);
        execl(tool.c_str(), tool.c_str(), "capture", "--module", twoOrders.c_str(), "--size", "160x120",
              "--frames", frames.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<uint8_t> wav;
    ASSERT_TRUE(readFile((frames + "/audio.wav").c_str(), wav));
    ASSERT_GT(wav.size(), 44u);
    uint32_t riff = 0;
    std::memcpy(&riff, wav.data() + 4, 4);
    EXPECT_EQ(riff + 8, wav.size());
}

}  // namespace
