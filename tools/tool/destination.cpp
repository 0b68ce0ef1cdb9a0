// Where the commands write, whole or not at all, and the end signals' handler that removes what is
// not finished.
#include "destination.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

#include "folders.h"
#include "tools/png/pngfile.h"

namespace {

// Room below PATH_MAX for the names written under an output: ".NAME.part-XXXXXX", "/000000.png".
const size_t longestPath = PATH_MAX - 64;

// What the handler removes, one entry per output under way. Filled and cleared with the end
// signals held, so the handler never sees half of one; read by the handler only through system calls.
struct pending {
    volatile sig_atomic_t live;
    int folder;                // written is a frames folder: its files go first
    char written[PATH_MAX];    // the temporary
    char madeIn[PATH_MAX];     // the deepest folder made for it, or empty
    int madeLevels;            // folders made, from there up
    char note[PATH_MAX + 64];  // "; PATH not written\n"
};
pending pendings[4];
volatile sig_atomic_t childGroup = 0;
char lineStart[96] = "paperlantern-tool: ";  // "paperlantern-tool COMMAND: "
sigset_t endSignals;
mode_t creationMask = 022;  // the umask, which mkstemp and mkdtemp do not apply

const char* signalName(int sig) {
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    }
    return "a signal";
}

void say(const char* text) {
    ssize_t written = write(STDERR_FILENO, text, strlen(text));
    (void)written;
}

// A folder and the files in it (a frames folder holds no folders), by system calls only: the
// handler calls it too. Another thread may still add a file meanwhile, so it tries until it is gone.
void removeFilesAndFolder(const char* path) {
    for (int tries = 0; tries < 100; tries++) {
        if (rmdir(path) == 0 || (errno != ENOTEMPTY && errno != EEXIST)) return;
        int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        char entries[4096];
        ssize_t n;
        while ((n = getdents64(fd, entries, sizeof entries)) > 0)
            for (ssize_t at = 0; at < n;) {
                auto* e = reinterpret_cast<struct dirent64*>(entries + at);
                if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) unlinkat(fd, e->d_name, 0);
                at += e->d_reclen;
            }
        close(fd);
    }
}

// The folders made for an output, deepest first, as long as they are empty.
void removeMadeFolders(const char* deepest, int levels) {
    char path[PATH_MAX];
    size_t length = strlen(deepest);
    if (levels <= 0 || length >= sizeof path) return;
    memcpy(path, deepest, length + 1);
    for (int k = 0; k < levels; k++) {
        if (rmdir(path) != 0) return;
        char* cut = strrchr(path, '/');
        if (!cut || cut == path) return;
        *cut = 0;
    }
}

// A folder of outputs of their own (still's) has nothing written: only the folders made for it go.
void removePending(pending& p) {
    if (p.written[0] && p.folder) removeFilesAndFolder(p.written);
    if (p.written[0] && !p.folder) unlink(p.written);
    if (p.madeIn[0]) removeMadeFolders(p.madeIn, p.madeLevels);
}

void onEndSignal(int sig) {
    if (childGroup > 0) kill(-pid_t(childGroup), SIGKILL);
    const char* note = nullptr;  // the latest output's: a still rather than its folder
    for (pending& p : pendings)
        if (p.live) {
            removePending(p);
            p.live = 0;
            note = p.note;
        }
    if (note) {
        say(lineStart);
        say("ended by ");
        say(signalName(sig));
        say(note);
    }
    // The handler was installed for one delivery: the signal raised again ends the tool by it once
    // the handler returns, as the caller expects of a program it interrupted.
    raise(sig);
}

// A slot for an output, filled with the end signals held (the caller releases them).
int takeSlot(destination& o) {
    for (int i = 0; i < int(sizeof pendings / sizeof pendings[0]); i++)
        if (!pendings[i].live) {
            pending& p = pendings[i];
            p.folder = o.folder;
            std::snprintf(p.written, sizeof p.written, "%s", o.written.c_str());
            std::snprintf(p.madeIn, sizeof p.madeIn, "%s", o.madeIn.c_str());
            p.madeLevels = o.madeLevels;
            std::snprintf(p.note, sizeof p.note, "; %s not written\n", o.path.c_str());
            p.live = 1;
            o.slot = i;
            return i;
        }
    return -1;
}

void freeSlot(destination& o) {
    if (o.slot >= 0) pendings[o.slot].live = 0;
    o.slot = -1;
}

// The folder of a path and its last name: "a/b/c.png" is "a/b" and "c.png", "c.png" is "." and "c.png".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporaryTemplate(const std::string& path, const char* kind) {
    std::string folder, name;
    splitPath(path, folder, name);
    if (name.size() > 200) name.resize(200);  // a name may have 255 bytes at most
    return (folder == "/" ? "" : folder) + "/." + name + "." + kind + "-XXXXXX";
}

thread_local std::string failure;

const char* because(const char* why) {
    failure = why;
    return failure.c_str();
}
const char* becauseOf(int error) { return because(std::strerror(error)); }

// What is at path, followed through links, and whether a file is to be made or replaced there.
// Null when a file may be written there by a temporary and a rename; through is set for a device or
// FIFO to write straight into; otherwise why neither will do.
const char* checkTarget(const std::string& path, bool& through, struct stat& info, bool& exists) {
    through = false;
    exists = false;
    if (path.empty()) return because("no name");
    if (path.size() > longestPath) return because("the path is longer than this system's paths");
    if (path.back() == '/') return because("it names a folder");
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return becauseOf(errno);
        struct stat link;
        if (lstat(path.c_str(), &link) == 0) return because("a link to nothing");
        return nullptr;
    }
    exists = true;
    if (S_ISREG(info.st_mode)) return nullptr;
    if (S_ISDIR(info.st_mode)) return because("it is a folder");
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        through = true;
        return nullptr;
    }
    return because("it is not a file");
}

// A regular file written through a link is replaced where the link points, and the link kept.
std::string followLinks(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    free(real);
    return resolved;
}

// A temporary file made in the folder of path (mode as the umask says, or an existing file's).
const char* makeTemporary(destination& o, const struct stat* replacing) {
    std::string name = temporaryTemplate(o.target, "part");
    if (name.size() >= PATH_MAX) return because("the path is longer than this system's paths");
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    holdEndSignals();
    int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        releaseEndSignals();
        return becauseOf(error);
    }
    o.written = buffer.data();
    takeSlot(o);
    releaseEndSignals();
    fchmod(fd, replacing ? replacing->st_mode & 07777 : 0666 & ~creationMask);
    o.file = fdopen(fd, "wb");
    if (!o.file) {
        close(fd);
        return becauseOf(ENOMEM);
    }
    return nullptr;
}

bool captureName(const char* name) {
    if (!strcmp(name, "audio.wav")) return true;
    size_t n = strlen(name);
    if (n != 10 || strcmp(name + 6, ".png")) return false;
    for (int i = 0; i < 6; i++)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Whether the folder holds nothing but what a capture writes.
bool onlyACapture(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool only = true;
    while (struct dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..") && !captureName(e->d_name)) only = false;
    closedir(d);
    return only;
}

}  // namespace

void holdEndSignals() { pthread_sigmask(SIG_BLOCK, &endSignals, nullptr); }
void releaseEndSignals() { pthread_sigmask(SIG_UNBLOCK, &endSignals, nullptr); }

void handleEndSignals(const char* commandName) {
    std::snprintf(lineStart, sizeof lineStart, "paperlantern-tool %s: ", commandName);
    creationMask = umask(0);
    umask(creationMask);
    sigemptyset(&endSignals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&endSignals, sig);
        struct sigaction action = {}, previous = {};
        action.sa_handler = onEndSignal;
        action.sa_flags = SA_RESETHAND;  // the second delivery, raised by the handler, ends the tool
        sigfillset(&action.sa_mask);
        // A signal ignored by whoever started the tool (nohup) stays ignored.
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
}

destination::~destination() {
    if (slot >= 0 || file) discardOutput(*this);
}

const char* openOutputFile(destination& o, const char* path) {
    o.path = path;
    o.folder = false;
    bool exists = false;
    struct stat info;
    if (const char* why = checkTarget(o.path, o.through, info, exists)) return why;
    if (o.through) {
        // Without waiting: a FIFO nobody reads answers at once (ENXIO) instead of holding the open.
        int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return errno == ENXIO ? because("a FIFO nobody reads") : becauseOf(errno);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        o.written = o.target = o.path;
        o.file = fdopen(fd, "wb");
        if (!o.file) {
            close(fd);
            return becauseOf(ENOMEM);
        }
        return nullptr;
    }
    o.target = exists ? followLinks(o.path) : o.path;
    return makeTemporary(o, exists ? &info : nullptr);
}

const char* reserveOutputFile(destination& o, const char* path) {
    o.path = path;
    o.folder = false;
    bool exists = false;
    struct stat info;
    if (const char* why = checkTarget(o.path, o.through, info, exists)) return why;
    if (o.through) return because(S_ISFIFO(info.st_mode) ? "a FIFO, not a file" : "a device, not a file");
    o.target = exists ? followLinks(o.path) : o.path;
    const char* why = makeTemporary(o, exists ? &info : nullptr);
    if (!why && std::fclose(o.file) != 0) why = becauseOf(errno);
    o.file = nullptr;
    if (why) discardOutput(o);
    return why;
}

const char* openOutputFolder(destination& o, const char* path) {
    o.path = path;
    while (o.path.size() > 1 && o.path.back() == '/') o.path.pop_back();
    o.folder = true;
    if (o.path.size() > longestPath) return because("the path is longer than this system's paths");
    struct stat info;
    if (stat(o.path.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return because("it is not a folder");
        if (!onlyACapture(o.path))
            return because("it holds other files than a capture's: give a new or empty folder");
        o.target = followLinks(o.path);
    } else if (errno != ENOENT) {
        return becauseOf(errno);
    } else {
        o.target = o.path;
    }
    std::string folder, name;
    splitPath(o.target, folder, name);
    std::string temporary = temporaryTemplate(o.target, "part");
    std::vector<char> buffer(temporary.begin(), temporary.end());
    buffer.push_back(0);
    holdEndSignals();  // from the first folder made to the slot that names them all
    const char* why = makeFolder(folder.c_str(), &o.madeLevels);
    if (why) {
        releaseEndSignals();
        return because(why);
    }
    if (o.madeLevels > 0) o.madeIn = folder;
    if (!mkdtemp(buffer.data())) {
        int error = errno;
        releaseEndSignals();
        discardOutput(o);
        return becauseOf(error);
    }
    o.written = buffer.data();
    takeSlot(o);
    releaseEndSignals();
    chmod(o.written.c_str(), 0777 & ~creationMask);
    return nullptr;
}

const char* makeOutputFolder(destination& o, const char* path) {
    o.path = path;
    if (o.path.size() > longestPath) return because("the path is longer than this system's paths");
    holdEndSignals();
    const char* why = makeFolder(path, &o.madeLevels);
    if (!why && o.madeLevels > 0) {
        o.madeIn = o.path;
        takeSlot(o);  // with nothing written: only the folders made go, when an end signal comes
    }
    releaseEndSignals();
    return why ? because(why) : nullptr;
}

const char* completeOutput(destination& o) {
    int error = 0;
    if (o.file) {
        if (std::fflush(o.file) != 0 || std::ferror(o.file)) error = errno ? errno : EIO;
        if (!error && !o.through && fsync(fileno(o.file)) != 0 && errno != EINVAL) error = errno;
        if (std::fclose(o.file) != 0 && !error) error = errno;
        o.file = nullptr;
    }
    if (o.through || o.written.empty()) {
        holdEndSignals();
        freeSlot(o);
        releaseEndSignals();
        o.madeIn.clear();  // a folder of outputs of their own: kept
        return error ? becauseOf(error) : nullptr;
    }
    if (!error && o.folder) {
        // An earlier capture in the folder's place: moved aside, then removed once this one is in.
        struct stat info;
        if (stat(o.target.c_str(), &info) == 0 && rmdir(o.target.c_str()) != 0) {
            std::string aside = temporaryTemplate(o.target, "old");
            std::vector<char> buffer(aside.begin(), aside.end());
            buffer.push_back(0);
            if (!mkdtemp(buffer.data()) || rename(o.target.c_str(), buffer.data()) != 0) error = errno;
            o.replaced = buffer.data();
        }
    }
    holdEndSignals();
    if (!error && rename(o.written.c_str(), o.target.c_str()) != 0) error = errno;
    if (!error) freeSlot(o);
    releaseEndSignals();
    if (error) {
        if (!o.replaced.empty()) rename(o.replaced.c_str(), o.target.c_str());  // the earlier one back
        discardOutput(o);
        return becauseOf(error);
    }
    if (!o.replaced.empty()) removeFilesAndFolder(o.replaced.c_str());
    return nullptr;
}

void discardOutput(destination& o) {
    if (o.file) std::fclose(o.file);
    o.file = nullptr;
    holdEndSignals();
    if (!o.through && !o.written.empty()) {
        if (o.folder)
            removeFilesAndFolder(o.written.c_str());
        else
            unlink(o.written.c_str());
    }
    if (!o.madeIn.empty()) removeMadeFolders(o.madeIn.c_str(), o.madeLevels);
    freeSlot(o);
    releaseEndSignals();
    o.written.clear();
    o.madeIn.clear();
}

void endWithTool(pid_t group) { childGroup = group; }

const char* writePicture(destination& o, const uint8_t* pixels, int channels, int width, int height,
                         bool bottomUp, int level) {
    errno = 0;
    if (!writePng(o.file, pixels, channels, width, height, bottomUp, level)) {
        const char* why = becauseOf(errno ? errno : EIO);
        discardOutput(o);
        return why;
    }
    return completeOutput(o);
}

const char* writePicture(const char* path, const uint8_t* pixels, int channels, int width, int height,
                         bool bottomUp, int level) {
    destination picture;
    if (const char* why = openOutputFile(picture, path)) return why;
    return writePicture(picture, pixels, channels, width, height, bottomUp, level);
}
