// sheet: a contact sheet of the show, one labelled thumbnail per scene window.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "label.h"
#include "png.h"
#include "showrun.h"
#include "windows.h"

namespace {

const int columns = 5;
const int thumbWidth = 256, thumbHeight = 192;  // a quarter of the frame each way
const int margin = 8;
const int labelHeight = 32;  // the window at twice the font's size, the moment below it
const uint8_t paper[3] = {24, 24, 24};
const uint8_t ink[3] = {230, 230, 230};

struct sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<int> frames;  // the frame shown in each window's cell, -1 when the module lacks it
};

void cellCorner(int cell, int& x, int& y) {
    x = margin + (cell % columns) * (thumbWidth + margin);
    y = margin + (cell / columns) * (thumbHeight + labelHeight + margin);
}

// Each thumbnail pixel is the mean of a 4 × 4 block of the frame.
void placeFrame(const uint8_t* rgba, int width, int height, int frame, void* user) {
    auto* s = static_cast<sheet*>(user);
    for (int cell = 0; cell < sceneWindowCount; cell++) {
        if (s->frames[cell] != frame) continue;
        int cx, cy;
        cellCorner(cell, cx, cy);
        for (int ty = 0; ty < thumbHeight; ty++)
            for (int tx = 0; tx < thumbWidth; tx++) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < 4; dy++)
                    for (int dx = 0; dx < 4; dx++) {
                        int fy = height - 1 - (ty * 4 + dy);  // the frame's rows run bottom up
                        const uint8_t* p = rgba + (size_t(fy) * width + tx * 4 + dx) * 4;
                        for (int k = 0; k < 3; k++) sum[k] += p[k];
                    }
                uint8_t* out = s->rgb.data() + (size_t(cy + ty) * s->width + cx + tx) * 3;
                for (int k = 0; k < 3; k++) out[k] = uint8_t((sum[k] + 8) / 16);
            }
    }
}

// A moment well into the window, when its reveal (1.9 s) and its camera move are under way.
double windowMoment(const std::vector<rowstart>& timeline, const scenewindow& w) {
    double first = -1, last = -1;
    for (size_t i = 0; i + 1 < timeline.size(); i++) {
        const rowstart& r = timeline[i];
        bool inside =
            r.order >= w.firstOrder && r.order <= w.lastOrder && r.row >= w.firstRow && r.row <= w.lastRow;
        if (!inside) continue;
        if (first < 0) first = r.seconds;
        last = timeline[i + 1].seconds;
    }
    return first < 0 ? -1 : first + 0.6 * (last - first);
}

int run(int argc, char** argv) {
    const char *output = nullptr, *module = nullptr;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (!std::strcmp(a, "-o") || !std::strcmp(a, "--module")) {
            const char* v = optionValue(sheetCommand, argc, argv, i);
            if (!v) return 2;
            (a[1] == 'o' ? output : module) = v;
        } else {
            return badArgument(sheetCommand, "unknown argument", a);
        }
    }
    if (!output) return badArgument(sheetCommand, "needs -o FILE.png, found", "none");
    std::string path;
    if (int status = findModule(sheetCommand, module, path)) return status;

    const int fps = 60;
    const char* why = "";
    std::vector<rowstart> timeline = moduleTimeline(path.c_str(), &why);
    int showLength = showFrames(timeline, fps);
    sheet s;
    s.width = margin + columns * (thumbWidth + margin);
    int rows = (sceneWindowCount + columns - 1) / columns;
    s.height = margin + rows * (thumbHeight + labelHeight + margin);
    s.rgb.assign(size_t(s.width) * s.height * 3, 0);
    for (size_t i = 0; i < s.rgb.size(); i++) s.rgb[i] = paper[i % 3];
    std::vector<int> wanted;
    for (int cell = 0; cell < sceneWindowCount; cell++) {
        double t = windowMoment(timeline, sceneWindows[cell]);
        int frame = t < 0 ? -1 : int(std::floor(t * fps));
        if (frame >= showLength) frame = -1;
        s.frames.push_back(frame);
        if (frame >= 0 && (wanted.empty() || wanted.back() < frame)) wanted.push_back(frame);
        int x, y;
        cellCorner(cell, x, y);
        drawLabel(s.rgb.data(), s.width, s.height, x, y + thumbHeight + 5, sceneWindows[cell].label, 2, ink);
        char at[48];
        if (frame >= 0)
            std::snprintf(at, sizeof at, "AT %.2f S  FRAME %d", double(frame) / fps, frame);
        else
            std::snprintf(at, sizeof at, "NOT IN THIS MODULE");
        drawLabel(s.rgb.data(), s.width, s.height, x, y + thumbHeight + 22, at, 1, ink);
    }

    beginRun(path.c_str(), fps);
    runToFrames(wanted, placeFrame, &s);
    if (!writePng(output, s.rgb.data(), 3, s.width, s.height, false, 9)) {
        std::fprintf(stderr, "paperlantern-tool sheet: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

}  // namespace

const command sheetCommand = {
    "sheet", "a contact sheet: one labelled thumbnail per scene window",
    "usage: paperlantern-tool sheet -o FILE.png [--module PATH]\n"
    "\n"
    "Runs the show deterministically at 60 frames a second and writes one PNG with a 256 x 192\n"
    "thumbnail of each scene window: the title (orders 0-3), every scene of orders 4-13 and the\n"
    "credits (order 14), each labelled with its window and the time of the frame shown.\n"
    "\n"
    "  -o FILE.png    the sheet to write\n"
    "  --module PATH  play this XM module instead of the bundle's own\n",
    run};
