// render-gallery: the built-in worlds drawn flat and through their cameras, as one PNG sheet for
// looking at. One row per world (overlay, glyph, scene0 … scene4); the columns are the world
// drawn flat, then cameras 0, 2, 4, 6 and 8 held at their last key, then camera 9 three seconds
// in. The glyph row shows text instead of cameras. Each cell is the 1024 × 768 view shrunk 4×.
// With a world, a camera and a time it writes that one view at full size instead.
#include "platform/platform.h"
#include "show/show.h"
#include "world/world.h"

#include "tools/png/pngfile.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws the built-in worlds into the display's frame buffer one view at a time and collects them
// in a sheet that is written out as a PNG. Each draw function clears the frame first, and takeCell
// must copy the result out before the next one draws over it. The command line picks between the
// whole grid, shrunk, and a single view at full size; both take the same path through the sheet.
// The exit code is 0 on success, 1 if the picture cannot be written and 2 for bad arguments.
const int columns = 7, rows = 7;

struct sheet {
    int columns, rows, cellWidth, cellHeight, shrink;
    // Declared last because its size is computed from cellWidth and cellHeight, and members are
    // initialised in order of declaration.
    std::vector<uint8_t> rgb;
    // The shrink factor s should divide the display size evenly. With s = 4 a cell is 256 × 192,
    // and the 7 × 7 sheet is 1792 × 1344.
    sheet(int c, int r, int s)
        : columns(c),
          rows(r),
          cellWidth(displayWidth / s),
          cellHeight(displayHeight / s),
          shrink(s),
          rgb(size_t(cellWidth) * c * cellHeight * r * 3) {}
    int width() const { return cellWidth * columns; }
    int height() const { return cellHeight * rows; }
};

// Averages the finished frame down into cell (column, row), top row first.
void takeCell(sheet& s, int column, int row) {
    std::vector<uint8_t> frame(size_t(displayWidth) * displayHeight * 3);
    // Rows are packed without padding, which the index arithmetic below relies on for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    for (int y = 0; y < s.cellHeight; y++)
        for (int x = 0; x < s.cellWidth; x++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < s.shrink; dy++)
                    for (int dx = 0; dx < s.shrink; dx++) {
                        // The picture's row 0 is the top, so with y = 0 and dy = 0 this reads
                        // frame row 767.
                        int fy = displayHeight - 1 - (y * s.shrink + dy);  // GL rows run bottom up
                        sum += frame[(size_t(fy) * displayWidth + x * s.shrink + dx) * 3 + c];
                    }
                size_t at = (size_t(row * s.cellHeight + y) * s.width() + column * s.cellWidth + x) * 3 + c;
                // At shrink 4 this averages 16 samples, rounding down; at shrink 1 it copies the
                // pixel unchanged.
                s.rgb[at] = uint8_t(sum / (s.shrink * s.shrink));
            }
}

void clearFrame() {
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Culling is switched off for each cell, so a setting left by an earlier draw cannot hide
    // faces in this one.
    glDisable(GL_CULL_FACE);
}

void drawFlatCell(world& w) {
    clearFrame();
    glTranslatef(0.0f, 0.0f, -0.6f);
    glColor3f(0.25f, 0.25f, 0.25f);
    glLineWidth(2.0f);
    drawFlat(w);
}

void drawCameraCell(world& w, int cameraIndex, float sceneTime) {
    clearFrame();
    // Returning after the clear leaves a plain grey cell instead of the previous view.
    if (cameraIndex >= w.cameraCount) return;
    // The clock goes back to 0 for every cell, so sceneTime does not depend on what was drawn
    // before.
    restartClock(w, 0.0f);
    renderWithCamera(w, sceneTime, cameraIndex);
}

void drawTextCell(world& glyphs, const char* line1, const char* line2) {
    clearFrame();
    glColor3f(0.0f, 0.0f, 0.0f);
    glTranslatef(-1.5f, 0.2f, -1.3f);
    // drawText leaves the matrix at the end of its text. Restoring it puts the second line under
    // the start of the first, at y = 0.2 - 0.5 = -0.3.
    glPushMatrix();
    drawText(glyphs, line1, 0.9f);
    glPopMatrix();
    glTranslatef(0.0f, -0.5f, 0.0f);
    drawText(glyphs, line2, 0.9f);
}

// The order must match the worlds array in main: a name's index selects the world, and row 1 is
// treated as the font.
const char* worldNames[rows] = {"overlay", "glyph", "scene0", "scene1", "scene2", "scene3", "scene4"};

void printUsage(FILE* to) {
    fprintf(to,
            "usage: render-gallery OUT.png [WORLD CAMERA SECONDS]\n"
            "Draws the built-in worlds into one PNG: rows are overlay, glyph and scene0 to\n"
            "scene4; columns the world flat, cameras 0, 2, 4, 6, 8 at rest, camera 9 at 3 s.\n"
            "With WORLD (a name above), CAMERA (0..9, or flat) and SECONDS since the camera\n"
            "started, draws that one view at full size.\n");
}

// An empty reason prints the usage alone. The result is meant to be returned from main as the exit
// code.
int usageError(const char* why) {
    if (*why) fprintf(stderr, "render-gallery: %s\n", why);
    printUsage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    // The count is tested first, so argv[1] is read only when it exists. A leading dash is refused
    // so that a mistyped option does not become a file name.
    if ((argc != 2 && argc != 5) || argv[1][0] == '-') return usageError("");
    int single = -1, cameraIndex = -1;  // camera -1: the world drawn flat
    float seconds = 0.0f;
    if (argc == 5) {
        for (int i = 0; i < rows; i++)
            if (strcmp(argv[2], worldNames[i]) == 0) single = i;
        if (single < 0) return usageError("no such world");
        char* end = nullptr;
        if (strcmp(argv[3], "flat") != 0) {
            long n = strtol(argv[3], &end, 10);
            // Rejects text without digits, trailing characters such as "3x", and numbers outside 0
            // to 9.
            if (*end != 0 || end == argv[3] || n < 0 || n > 9) return usageError("CAMERA is 0..9 or flat");
            cameraIndex = int(n);
        }
        // SECONDS is required and parsed even for a flat view, which does not use it.
        seconds = strtof(argv[4], &end);
        if (*end != 0 || end == argv[4]) return usageError("SECONDS is not a number");
    }

    // Arguments are settled by now, so a bad command line ends without opening a display.
    openDisplay();
    startShow("");  // on the scripted music
    world* worlds[rows] = {&overlayWorld,   &glyphWorld,     &sceneWorlds[0], &sceneWorlds[1],
                           &sceneWorlds[2], &sceneWorlds[3], &sceneWorlds[4]};
    // A single view is a 1 × 1 sheet with shrink 1, which lets takeCell and writePng serve both
    // modes.
    sheet s(argc == 5 ? 1 : columns, argc == 5 ? 1 : rows, argc == 5 ? 1 : 4);
    if (argc == 5) {
        if (cameraIndex < 0)
            drawFlatCell(*worlds[single]);
        else
            drawCameraCell(*worlds[single], cameraIndex, seconds);
        takeCell(s, 0, 0);
    } else {
        const int cameras[5] = {0, 2, 4, 6, 8};
        // One pair of lines for each of the five middle columns, where the other rows show
        // cameras.
        const char* texts[5][2] = {{"abcdefghi", "jklmnopqr"},
                                   {"stuvwxyz", "and a grey"},
                                   {"paper", "lantern"},
                                   {"mmmm", "iiii"},
                                   {"wave", "quiz"}};
        for (int row = 0; row < rows; row++) {
            world& w = *worlds[row];
            drawFlatCell(w);
            takeCell(s, 0, row);
            for (int c = 0; c < 5; c++) {
                if (row == 1)
                    drawTextCell(w, texts[c][0], texts[c][1]);
                else
                    drawCameraCell(w, cameras[c], 9.0f);
                takeCell(s, 1 + c, row);
            }
            if (row == 1)
                clearFrame();
            else
                drawCameraCell(w, 9, 3.0f);
            takeCell(s, 6, row);
        }
    }
    if (!writePng(argv[1], s.rgb.data(), 3, s.width(), s.height(), false)) {
        fprintf(stderr, "render-gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
