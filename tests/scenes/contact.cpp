// scenes-contact: one frame of every scene window of orders 0 to 14, as the show draws them, on
// one contact sheet to look at.
//
//   scenes-contact DIR   writes DIR/contact.png (the sheet, six windows a row, each frame shrunk
//                        4×) and each chosen frame at full size as DIR/oORDER-rROW.png
//
// Every frame of a window is drawn at 30 frames a second from the window's first row, so its
// one-time set-up runs on its first frame and reveals and camera paths run as in the show; the
// frame kept is the one 60 % of the way through the window.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/offscreen.h"
#include "music/music.h"
#include "music/scripted.h"
#include "show/show.h"
#include "tests/render/picture.h"
#include "tests/support/offscreen_gl.h"

namespace {

const int rowsPerOrder = 64;
const int shrink = 4;
const int cellWidth = displayWidth / shrink, cellHeight = displayHeight / shrink;
const int columns = 6;
const int gap = 4;  // white lines between the cells

struct window {
    int order, firstRow, lastRow;
};

// The scene windows as the director tests them, in show order.
const window windows[] = {
    {0, 0, 63},  {1, 0, 63},  {2, 0, 63},  {3, 0, 63},                // title, one preview each
    {4, 0, 29},  {4, 31, 63}, {5, 0, 29},  {5, 31, 63},               // world 0
    {6, 0, 29},  {6, 31, 63}, {7, 0, 29},  {7, 31, 63},               // world 1
    {8, 0, 27},  {8, 28, 62}, {9, 0, 28},  {9, 29, 39}, {9, 40, 63},  // world 2
    {10, 0, 63}, {11, 0, 19}, {11, 21, 39}, {11, 41, 63},             // world 3
    {12, 0, 29}, {12, 31, 63}, {13, 0, 29}, {13, 31, 63},             // world 4
    {14, 0, 63},                                                      // credits
};
const int windowCount = sizeof windows / sizeof windows[0];

struct sheet {
    int width = columns * cellWidth + (columns + 1) * gap;
    int height = (windowCount + columns - 1) / columns * (cellHeight + gap) + gap;
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(width) * height * 3, 255);
};

// Averages the finished frame down into cell n, top row of the sheet first.
void takeCell(sheet& s, int n) {
    std::vector<uint8_t> frame(size_t(displayWidth) * displayHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    int left = gap + n % columns * (cellWidth + gap), top = gap + n / columns * (cellHeight + gap);
    for (int y = 0; y < cellHeight; y++)
        for (int x = 0; x < cellWidth; x++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < shrink; dy++)
                    for (int dx = 0; dx < shrink; dx++) {
                        int fy = displayHeight - 1 - (y * shrink + dy);  // GL's rows run bottom up
                        sum += frame[(size_t(fy) * displayWidth + x * shrink + dx) * 3 + c];
                    }
                s.rgb[(size_t(top + y) * s.width + left + x) * 3 + c] = uint8_t(sum / (shrink * shrink));
            }
}

bool writeSheet(const sheet& s, const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s.height; y++) png_write_row(png, s.rgb.data() + size_t(y) * s.width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: scenes-contact DIR   (writes DIR/contact.png, one frame of every scene window)\n");
        return 2;
    }
    std::string dir = argv[1];
    useOffscreenGl();
    prepareShow();
    startMusic();
    sheet s;
    for (int n = 0; n < windowCount; n++) {
        const window& w = windows[n];
        double start = (w.order * rowsPerOrder + w.firstRow) * double(pulseUnit);
        double length = (w.lastRow - w.firstRow + 1) * double(pulseUnit);
        int frames = int(length * 30);
        int kept = frames * 3 / 5;
        for (int f = 0; f <= kept; f++) {
            double t = start + f / 30.0;
            int row = w.firstRow + int((t - start) / double(pulseUnit));
            setMusicPosition(w.order, row);
            setClockMs(musicStartMs + t * 1000);
            directFrame();
            if (f != kept) continue;
            takeCell(s, n);
            char name[64];
            std::snprintf(name, sizeof name, "/o%02d-r%02d.png", w.order, row);
            if (!writePicture((dir + name).c_str())) {
                std::fprintf(stderr, "scenes-contact: cannot write %s%s\n", dir.c_str(), name);
                return 1;
            }
        }
    }
    std::string path = dir + "/contact.png";
    if (!writeSheet(s, path.c_str())) {
        std::fprintf(stderr, "scenes-contact: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%d scene windows in %s\n", windowCount, path.c_str());
    return 0;
}
