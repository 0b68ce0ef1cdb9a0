// paperlantern-report: prints the figures the music is tuned by for a module of the piece, beside their
// targets, as the show plays it (libopenmpt at 44100 Hz, first pass, orders 0-14).
#include "report.h"
#include "tools/files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help, but to standard error after a bad command line, where it
// follows the message naming the fault.
const char* usage =
    "usage: paperlantern-report [--check] MODULE.xm\n"
    "\n"
    "Renders the module with libopenmpt at 44100 Hz as the show plays it (first pass, orders 0-14),\n"
    "the whole mix and its stems (each part alone through the player's mute controls), and prints the\n"
    "table of measured figures beside their targets: loudness (ITU-R BS.1770, EBU Tech 3342), true\n"
    "peak, spectral balance, the lead against the rest, the lead's vibrato, the intro; the journey\n"
    "through the worlds (their rise, the breakdown and its build, the climax, each world's voice, kick\n"
    "against bass, the low end and 2-4 kHz in every world order); the ending (silence, the last\n"
    "chord's ring). Then each order's loudness, spectrum and parts. Progress goes to standard error.\n"
    "\n"
    "  --check    exit with status 1 when a figure misses its target\n"
    "  --help     this text\n";

// Going to standard error keeps the tables on standard output clean when they are redirected to a
// file.
void progress(const char* step) { std::fprintf(stderr, "paperlantern-report: %s\n", step); }

}  // namespace

// Exit status 2 means a bad command line. Status 1 means the module could not be read or measured
// or, under --check, that a figure missed its target.
int main(int argc, char** argv) {
    bool check = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        // Arguments are handled left to right, so help ends the run at once, unless an earlier
        // argument was already rejected.
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (argv[i][0] == '-' || path) {
            // A second path lands here too, since one run measures one module.
            std::fprintf(stderr, "paperlantern-report: unknown argument: %s\n%s", argv[i], usage);
            return 2;
        } else {
            path = argv[i];
        }
    }
    if (!path) {
        std::fprintf(stderr, "paperlantern-report: no module given\n%s", usage);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
        // errno is still expected to hold the reason from readFile, so put no other library call
        // between the two.
        std::fprintf(stderr, "paperlantern-report: cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    musicreport report;
    std::string error;
    if (!measureModule(bytes, report, error, progress)) {
        std::fprintf(stderr, "paperlantern-report: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("%s, orders 0-14 (%.2f s), libopenmpt at 44100 Hz\n\n", path, report.seconds);
    std::printf("%-56s %-37s %-38s\n", "figure", "measured", "target");
    bool allMet = true;
    // The loop keeps the returned vector alive until it ends, so the references stay valid.
    for (const reportline& line : reportLines(report)) {
        // The widths repeat those of the heading and must change with them; a longer text is not
        // cut but pushes its row's later columns right.
        std::printf("%-56s %-37s %-38s %s\n", line.figure.c_str(), line.value.c_str(), line.target.c_str(),
                    line.met ? "met" : "MISSED");
        // Only accumulates, so the lines after a miss are still printed.
        allMet = allMet && line.met;
    }
    std::printf(
        "\neach order, the mix and every part alone (integrated LUFS; bands in dB re the order's total):\n");
    for (const std::string& line : partTable(report)) std::printf("  %s\n", line.c_str());
    // Without --check a missed target still gives 0.
    return check && !allMet ? 1 : 0;
}
