// render-gallery: the built-in worlds drawn flat and through their cameras, as one PNG sheet for
// looking at. One row per world (overlay, glyph, scene0 … scene4); the columns are the world
// drawn flat, then cameras 0, 2, 4, 6 and 8 held at their last key, then camera 9 three seconds
// in. The glyph row shows text instead of cameras. Each cell is the 1024 × 768 view shrunk 4×.
#include "app/app.h"
#include "app/platform.h"
#include "world/world.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The shrink factor must divide both display sides evenly. A 1024 x 768 view makes cells of 256 x
// 192, and the 7 x 7 sheet is 1792 x 1344.
const int shrink = 4;
const int cellWidth = displayWidth / shrink, cellHeight = displayHeight / shrink;
const int columns = 7, rows = 7;

// Three bytes a pixel, rows from the top without padding. takeCell and writePng both compute their
// offsets from this layout.
struct sheet {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(cellWidth) * columns * cellHeight * rows * 3);
    int width() const { return cellWidth * columns; }
};

// Averages the finished frame down into cell (column, row), top row first.
void takeCell(sheet& s, int column, int row) {
    std::vector<uint8_t> frame(size_t(displayWidth) * displayHeight * 3);
    // Rows must arrive without padding, because the index below counts exactly displayWidth * 3
    // bytes for each.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    for (int y = 0; y < cellHeight; y++)
        for (int x = 0; x < cellWidth; x++)
            for (int c = 0; c < 3; c++) {
                // Sixteen samples of at most 255 add up to 4080 at most. Dividing by 16 rounds
                // down and always fits a byte.
                int sum = 0;
                for (int dy = 0; dy < shrink; dy++)
                    for (int dx = 0; dx < shrink; dx++) {
                        int fy = displayHeight - 1 - (y * shrink + dy);  // GL rows run bottom up
                        sum += frame[(size_t(fy) * displayWidth + x * shrink + dx) * 3 + c];
                    }
                // The first pixel of column 1 in row 0 starts at byte 256 * 3 = 768.
                size_t at = (size_t(row * cellHeight + y) * s.width() + column * cellWidth + x) * 3 + c;
                s.rgb[at] = uint8_t(sum / (shrink * shrink));
            }
}

bool writePng(const char* path, const sheet& s) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, from any of the calls below. The file and the
    // PNG structs are then released before failure is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s.width(), cellHeight * rows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < cellHeight * rows; y++) png_write_row(png, s.rgb.data() + size_t(y) * s.width() * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show only here and has to count
    // as a failure.
    return fclose(file) == 0;
}

// Each cell starts from here. Without the identity matrix the translations of one cell would add
// to those of the next, and with culling left on, faces seen from behind would be missing.
void clearFrame() {
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
}

void drawFlatCell(world& w) {
    clearFrame();
    glTranslatef(0.0f, 0.0f, -1.3f);
    glColor3f(0.25f, 0.25f, 0.25f);
    glLineWidth(2.0f);
    drawFlat(w);
}

void drawCameraCell(world& w, int cameraIndex, float sceneTime) {
    clearFrame();
    // A world without this camera keeps a plain grey cell, so the columns stay aligned across the
    // rows.
    if (cameraIndex >= w.cameraCount) return;
    // The clock goes back to 0 for every cell, because a row draws its world at 9 seconds several
    // times and then at 3.
    restartClock(w, 0.0f);
    renderWithCamera(w, sceneTime, cameraIndex);
}

void drawTextCell(world& glyphs, const char* line1, const char* line2) {
    clearFrame();
    glColor3f(0.0f, 0.0f, 0.0f);
    glTranslatef(-1.5f, 0.2f, -1.3f);
    // Saving the matrix lets the second line start at the same left edge, 0.5 lower, whatever
    // drawText does to the matrix.
    glPushMatrix();
    drawText(glyphs, line1, 0.9f);
    glPopMatrix();
    glTranslatef(0.0f, -0.5f, 0.0f);
    drawText(glyphs, line2, 0.9f);
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that starts with a dash is taken as an option, never as a file name. Each one
    // prints the usage; --help exits with 0 and the rest with 2.
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: render-gallery OUT.png\n"
                        "Draws the built-in worlds into one PNG: rows are overlay, glyph and scene0 to\n"
                        "scene4; columns the world flat, cameras 0, 2, 4, 6, 8 at rest, camera 9 at 3 s.\n");
        return argc == 2 && strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    openDisplay();
    prepareShow();

    sheet s;
    // The order here is the order of the sheet's rows. The loop below relies on the glyph world
    // being row 1.
    world* worlds[rows] = {&overlayWorld, &glyphWorld, &sceneWorlds[0], &sceneWorlds[1],
                           &sceneWorlds[2], &sceneWorlds[3], &sceneWorlds[4]};
    const int cameras[5] = {0, 2, 4, 6, 8};
    const char* texts[5][2] = {{"abcdefghi", "jklmnopqr"}, {"stuvwxyz", "and a grey"},
                               {"paper", "lantern"}, {"mmmm", "iiii"}, {"wave", "quiz"}};
    // Every cell is copied right after it is drawn, because the next one clears the frame.
    for (int row = 0; row < rows; row++) {
        world& w = *worlds[row];
        drawFlatCell(w);
        takeCell(s, 0, row);
        for (int c = 0; c < 5; c++) {
            if (row == 1) drawTextCell(w, texts[c][0], texts[c][1]);
            else drawCameraCell(w, cameras[c], 9.0f);
            takeCell(s, 1 + c, row);
        }
        // The five pairs of text fill columns 1 to 5 of the glyph row, so its last cell is left
        // blank. Clearing is still needed, or the cell would repeat the last text.
        if (row == 1) clearFrame();
        else drawCameraCell(w, 9, 3.0f);
        takeCell(s, 6, row);
    }
    if (!writePng(argv[1], s)) {
        fprintf(stderr, "render-gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
