// sheet: a contact sheet of the show, one labelled thumbnail per scene window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "destination.h"
#include "label.h"
#include "showrun.h"
#include "windows.h"

namespace {

// Draws a contact sheet of the show as one PNG, either a grid with one moment per window or
// filmstrips with a row per window. The module's timeline is turned into frame numbers and
// thumbnail places first, and the labels are drawn into the sheet before the show starts. The show
// is then run up to the last frame needed, and the sink shrinks each frame handed over into the
// cells that ask for it. Both halves share one sheet, so its size, pixels and cells must be
// settled before the run begins.
const int columns = 5;
const int margin = 8;
const uint8_t paper[3] = {24, 24, 24};
const uint8_t ink[3] = {230, 230, 230};

// One thumbnail: the frame it shows (-1 when the module lacks it) and where it goes.
struct cell {
    int frame;
    // The thumbnail's top left corner in sheet pixels, counted from the top.
    int x, y;
};

// A layout function fills in the sizes, paints rgb and lists the cells; placeFrame then writes
// into rgb unchecked, so the cells must lie inside it. The rows of rgb run top down, three bytes a
// pixel without padding.
struct sheet {
    int width = 0, height = 0;
    int shrink = 4;  // each thumbnail pixel is the mean of shrink × shrink frame pixels
    std::vector<uint8_t> rgb;
    std::vector<cell> cells;
};

// The sink given to runToFrames, which hands over a frame once even if several cells show it, so
// the search goes on after a match. The frame must have the size the layout was given, or the
// thumbnails would not fit their places.
void placeFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* s = static_cast<sheet*>(user);
    // Whole division drops what does not fill a block: 770 rows at shrink 4 give 192 thumbnail
    // rows, and the frame's two lowest rows go unused.
    int n = s->shrink, thumbWidth = width / n, thumbHeight = height / n;
    for (const cell& c : s->cells) {
        if (c.frame != frame) continue;
        for (int ty = 0; ty < thumbHeight; ty++)
            for (int tx = 0; tx < thumbWidth; tx++) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < n; dy++)
                    for (int dx = 0; dx < n; dx++) {
                        int fy = height - 1 - (ty * n + dy);  // the frame's rows run bottom up
                        const uint8_t* p = rgba + (size_t(fy) * width + tx * n + dx) * 4;
                        for (int k = 0; k < 3; k++) sum[k] += p[k];
                    }
                uint8_t* out = s->rgb.data() + (size_t(c.y + ty) * s->width + c.x + tx) * 3;
                // Half the divisor is added so that the mean rounds to nearest: 16 samples summing
                // to 40 give (40 + 8) / 16 = 3, where plain division gives 2.
                for (int k = 0; k < 3; k++) out[k] = uint8_t((sum[k] + n * n / 2) / (n * n));
            }
    }
}

// When a window plays: from its first row's start to the start of the row after its last.
bool windowSpan(const std::vector<rowstart>& timeline, const scenewindow& w, double& first, double& last) {
    // -1 marks that no row has matched yet; it makes the first match set the start, and the result
    // false when none does.
    first = last = -1;
    // The last entry serves only as an end time, since a row ends where the next begins. Writing i
    // + 1 on the left also keeps an empty timeline from wrapping size() - 1 round.
    for (size_t i = 0; i + 1 < timeline.size(); i++) {
        const rowstart& r = timeline[i];
        // Orders and rows are tested separately: orders 4 to 5 with rows 0 to 31 leave out row 40
        // of order 4, though the span from first to last still covers its time.
        bool inside =
            r.order >= w.firstOrder && r.order <= w.lastOrder && r.row >= w.firstRow && r.row <= w.lastRow;
        if (!inside) continue;
        if (first < 0) first = r.seconds;
        last = timeline[i + 1].seconds;
    }
    return first >= 0;
}

// Allocates the pixels from width and height, so it comes after these are set and before any
// label, which it would wipe out.
void paint(sheet& s) {
    s.rgb.assign(size_t(s.width) * s.height * 3, 0);
    for (size_t i = 0; i < s.rgb.size(); i++) s.rgb[i] = paper[i % 3];
}

// The contact sheet: five windows a row, each a moment well into it, when its reveal (1.9 s) and
// its camera move are under way.
void layOutMoments(sheet& s, const std::vector<rowstart>& timeline, int fps, int showLength,
                   const framesize& size) {
    s.shrink = 4;
    const int thumbWidth = size.width / s.shrink,
              thumbHeight = size.height / s.shrink;  // 256 × 192 at 1024 × 768
    const int labelHeight = 32;                      // the window at twice the font's size
    s.width = margin + columns * (thumbWidth + margin);
    // Rounds up so that a part-filled row gets its place: 11 windows in 5 columns make (11 + 4) /
    // 5 = 3 rows.
    int rows = (sceneWindowCount + columns - 1) / columns;
    s.height = margin + rows * (thumbHeight + labelHeight + margin);
    paint(s);
    for (int i = 0; i < sceneWindowCount; i++) {
        double first, last;
        int frame = -1;
        // Six tenths into the window: one from 10 s to 20 s is shown at 16 s, frame 960 at 60 a
        // second.
        if (windowSpan(timeline, sceneWindows[i], first, last))
            frame = int(std::floor((first + 0.6 * (last - first)) * fps));
        // Frames count from 0, so frame showLength is the one that hears the end and never reaches
        // the sink.
        if (frame >= showLength) frame = -1;
        int x = margin + (i % columns) * (thumbWidth + margin);
        int y = margin + (i / columns) * (thumbHeight + labelHeight + margin);
        // A cell with frame -1 matches no drawn frame, so its place stays paper above the label.
        s.cells.push_back({frame, x, y});
        drawLabel(s.rgb.data(), s.width, s.height, x, y + thumbHeight + 5, sceneWindows[i].label, 2, ink);
        char at[48];
        if (frame >= 0)
            std::snprintf(at, sizeof at, "AT %.2f S  FRAME %d", double(frame) / fps, frame);
        else
            std::snprintf(at, sizeof at, "NOT IN THIS MODULE");
        drawLabel(s.rgb.data(), s.width, s.height, x, y + thumbHeight + 22, at, 1, ink);
    }
}

// The filmstrips: one row per window, its label above, a thumbnail every `every` frames of it from
// its first frame on, each labelled with its time.
void layOutStrips(sheet& s, const std::vector<rowstart>& timeline, int fps, int showLength, int every,
                  const framesize& size) {
    s.shrink = 8;
    const int thumbWidth = size.width / s.shrink,
              thumbHeight = size.height / s.shrink;  // 128 × 96 at 1024 × 768
    const int titleHeight = 20, timeHeight = 12;
    // All strips are collected before anything is drawn, because the longest one decides the
    // sheet's width.
    std::vector<std::vector<int>> strips(static_cast<size_t>(sceneWindowCount));
    // Starts at 1 so that the sheet keeps one thumbnail's width when every strip is empty.
    size_t longest = 1;
    for (int i = 0; i < sceneWindowCount; i++) {
        double first, last;
        if (!windowSpan(timeline, sceneWindows[i], first, last)) continue;
        // Rounding both ends up gives a frame on a boundary to the later window: a span of 10.01 s
        // to 20 s at 60 a second holds frames 601 to 1199.
        int begin = int(std::ceil(first * fps)), end = int(std::ceil(last * fps));  // frames inside it
        // Needs a step of at least 1 to finish; run refuses a smaller one.
        for (int f = begin; f < end && f < showLength; f += every) strips[size_t(i)].push_back(f);
        longest = std::max(longest, strips[size_t(i)].size());
    }
    int rowHeight = titleHeight + thumbHeight + timeHeight + margin;
    // Ten thumbnails of 128 take 8 + 10 × 132 + 4 = 1332 pixels; the last gap and the extra half
    // margin make a full margin on the right.
    s.width = margin + int(longest) * (thumbWidth + margin / 2) + margin / 2;
    s.height = margin + sceneWindowCount * rowHeight;
    paint(s);
    for (int i = 0; i < sceneWindowCount; i++) {
        int y = margin + i * rowHeight;
        drawLabel(s.rgb.data(), s.width, s.height, margin, y + 2, sceneWindows[i].label, 2, ink);
        if (strips[size_t(i)].empty())
            drawLabel(s.rgb.data(), s.width, s.height, margin, y + titleHeight + 4, "NOT IN THIS MODULE", 1,
                      ink);
        for (size_t k = 0; k < strips[size_t(i)].size(); k++) {
            int frame = strips[size_t(i)][k];
            int x = margin + int(k) * (thumbWidth + margin / 2);
            s.cells.push_back({frame, x, y + titleHeight});
            char at[32];
            std::snprintf(at, sizeof at, "%.2f S", double(frame) / fps);
            drawLabel(s.rgb.data(), s.width, s.height, x, y + titleHeight + thumbHeight + 3, at, 1, ink);
        }
    }
}

int run(int argc, char** argv) {
    const char *output = nullptr, *module = nullptr;
    std::optional<seconds> every;
    framesize size;
    const option options[] = {
        textOption("-o", "FILE.png", "the sheet to write", output),
        secondsOption(
            "--every", "SECONDS",
            "filmstrips instead: one row per scene window, a thumbnail an eighth of the frame's sides "
            "(128 x 96 at 1024 x 768) every SECONDS of it from its first frame on (floor(SECONDS x "
            "60) frames apart), each labelled with its time, so motion and framing show on one "
            "picture",
            every),
        sizeOption(size),
        scaleOption(size),
        multisampleOption(size.multisample),
        moduleOption(module),
    };
    int status = 0;
    if (!readArguments(sheetCommand, options, argc, argv, status)) return status;
    const int fps = 60;
    int everyFrames = every ? frameAt(*every, fps) : 0;
    // An interval such as 0.01 s comes to frame 0, a step that would never advance a strip.
    if (every && everyFrames < 1)
        return badArgument(sheetCommand, "--every takes 1/60 s or more, found", every->text);
    if (!output) return badArgument(sheetCommand, "needs -o FILE.png, found", "none");
    std::string path = modulePath(module);
    const char* why = "";
    std::vector<rowstart> timeline = showTimeline(path.c_str(), &why, timelineCapSeconds);
    if (timeline.empty()) return refuseModule(sheetCommand, module, path, why);
    int showLength = showFrames(timeline, fps);
    sheet s;
    if (every)
        layOutStrips(s, timeline, fps, showLength, everyFrames, size);
    else
        layOutMoments(s, timeline, fps, showLength, size);
    std::vector<int> wanted;
    for (const cell& c : s.cells)
        if (c.frame >= 0) wanted.push_back(c.frame);
    // runToFrames walks the list with one index that only moves forward, so it must be ascending.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // Taken before the run, so that a sheet that cannot be written is refused before its minutes.
    destination picture;
    if (const char* why = openOutputFile(picture, output)) {
        std::fprintf(stderr, "paperlantern-tool sheet: cannot write %s (%s)\n", output, why);
        return 1;
    }
    if (int status = beginRun(sheetCommand, module, path, fps, size)) return status;
    progress bar;
    // Reaching frame n means running n + 1 frames. With nothing wanted, back() must not be called;
    // the run then stops before its first frame and the sheet holds labels alone.
    startProgress(bar, wanted.empty() ? 1 : wanted.back() + 1, fps);
    runToFrames(wanted, placeFrame, &s, &bar);
    endRun();
    endProgress(bar);
    if (const char* failure = writePicture(picture, s.rgb.data(), 3, s.width, s.height, false, 9)) {
        std::fprintf(stderr, "paperlantern-tool sheet: cannot write %s (%s)\n", output, failure);
        return 1;
    }
    return 0;
}

}  // namespace

// The help repeats numbers set in the code, the 60 frames a second in run and the quarter size in
// layOutMoments, so they change together.
const command sheetCommand = {
    "sheet",
    "a contact sheet: one labelled thumbnail per scene window",
    "usage: paperlantern-tool sheet -o FILE.png [--every SECONDS] [--size WxH | --scale S] [--module PATH]\n",
    "Runs the show deterministically at 60 frames a second and writes one PNG with a thumbnail of\n"
    "each scene window, a quarter of the frame's sides (256 x 192 at 1024 x 768): the title\n"
    "(orders 0-3), every scene of orders 4-13 and the credits (order 14), each labelled with its\n"
    "window and the time of the frame shown. A progress bar runs on standard error when it is a\n"
    "terminal.\n",
    nullptr,
    run};
