// Whole files read into memory.
#include "tools/files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Three readers that pull a whole file into memory in 64 KiB chunks. Both readFile forms share the
// one template, which appends stdio chunks to the caller's container and empties it again if a
// read fails. readFileUpTo works on the descriptor itself, as it has to control how the open waits
// and stop at a size limit. All of them drop the container's old contents first.
template <class container>
static bool readInto(const char* path, container& into) {
    into.clear();
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) into.insert(into.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, so only ferror tells a complete file from a
    // cut one.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) into.clear();
    return ok;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) { return readInto(path, bytes); }

bool readFile(const char* path, std::string& text) { return readInto(path, text); }

const char* readFileUpTo(const char* path, size_t limit, std::string& text) {
    // Static because the returned pointer must outlive the call; the next refusal for length
    // overwrites the text.
    static std::string why;
    text.clear();
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a FIFO's writer is now waited for
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        return std::strerror(EISDIR);
    }
    const char* failed = nullptr;
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = std::strerror(errno);
        if (n <= 0) break;
        // Checked before appending, so text never grows past limit, while a file of exactly limit
        // bytes passes.
        if (text.size() + size_t(n) > limit) {
            why = "over " + std::to_string(limit >> 20) + " MiB";
            failed = why.c_str();
            break;
        }
        text.append(chunk, size_t(n));
    }
    close(fd);
    if (failed) text.clear();
    return failed;
}
