// Running paperlantern-tool from the tests, and reading what it writes.
#include "tool_support.h"

#include "tests/support/scratch.h"
#include "tools/png/pngfile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program as a child process, collects what it prints and turns some of that text into
// values the tests can compare. The other runners here pass through this function: runTool puts
// the tool's path in front of the arguments, while probeStream and decodedFrames start ffprobe and
// ffmpeg and parse their output. Standard output and standard error travel through separate pipes,
// drained together, so a child filling one cannot stall while the parent waits on the other.
toolResult runProgram(const std::vector<std::string>& arguments) {
    toolResult r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit skips the exit handlers and buffered output copied
        // from the parent by fork.
        _exit(127);
    }
    // With the parent's write ends still open, the pipes would never report end of file and the
    // loop below would not finish.
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                into[i]->append(buffer, size_t(n));
            else {
                close(fds[i].fd);
                // poll ignores a negative descriptor, so the finished stream drops out while the
                // other is still read.
                fds[i].fd = -1;
                open--;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

toolResult runTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {tool};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all);
}

std::string freshFolder(const char* name) { return scratchFolder(("tool-" + std::string(name)).c_str()); }

bool readPng(const std::string& path, picture& p) {
    return readPng(path.c_str(), p.rgb, 3, p.width, p.height, false);
}

// Reading stops at the first triple that does not parse; the rows before it are kept.
std::vector<rowline> parsePositions(const std::string& out) {
    std::vector<rowline> rows;
    std::istringstream in(out);
    rowline r;
    while (in >> r.seconds >> r.order >> r.row) rows.push_back(r);
    return rows;
}

std::map<std::string, std::string> probeStream(const std::string& file, const char* stream) {
    toolResult r = runProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                               "stream=codec_name,width,height,r_frame_rate,duration,nb_frames,profile,level",
                               "-of", "default=noprint_wrappers=1", file});
    std::map<std::string, std::string> fields;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        if (line.find('=') != std::string::npos)
            fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    return fields;
}

std::string decodedFrames(const std::string& file) {
    toolResult r = runProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"});
    std::string lines;
    std::istringstream in(r.out);
    std::string line;
    // framemd5 starts its header lines with '#'; dropping them leaves the lines of the frames.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') lines += line + "\n";
    return lines;
}
