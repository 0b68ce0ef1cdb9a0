// effects-gallery: every effect type at progress 0, 0.25, 0.5, 0.75 and 1 over the grey picture,
// as one PNG for looking at. One row per type (1, 2, 5, 6, 7, 9, 11, 12, 15, 16, 18, 19), one
// column per progress; each cell is the whole 1024 × 768 view shrunk four times.
#include "effects/effects.h"
#include "primitives/circle.h"
#include "tests/effects/plane.h"
#include "tools/png/pngfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    // Takes exactly one path that does not begin with a dash. The usage text goes to stderr even
    // for --help, which differs from a wrong call only in its exit status, 0 instead of 2.
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr,
                "usage: effects-gallery OUT.png\n"
                "Draws every effect type at progress 0, 0.25, 0.5, 0.75 and 1 into one PNG:\n"
                "rows are the types 1, 2, 5, 6, 7, 9, 11, 12, 15, 16, 18, 19, columns the progress.\n");
        return argc == 2 && strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    // The order matters: arcFlash leaves effectCircle at 35 segments, as picture_test.cpp checks,
    // so the pies and rings are drawn before it.
    const int types[] = {pieCover,  pieUncover,  ringUnwind, ringBurst, arcStack,  barTurn,
                         ringOrbit, stripeFlash, arcFlash,   tileFlip,  gridLines, stripeShade};
    const float progress[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    // A cell is 256 × 192 with a gap on every side, which makes the sheet 5 * 256 + 6 * 4 = 1304
    // wide and 12 * 192 + 13 * 4 = 2356 high.
    const int shrink = 4, cellWidth = 1024 / shrink, cellHeight = 768 / shrink, gap = 4;
    const int columns = 5, rows = 12;
    const int width = columns * cellWidth + (columns + 1) * gap;
    const int height = rows * cellHeight + (rows + 1) * gap;
    // Cells overwrite their own pixels only, so this dark grey stays visible as the gaps.
    std::vector<uint8_t> sheet(size_t(width) * height * 3, 40);

    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            viewEffectPlane();
            glPushMatrix();
            renderEffect(types[r], progress[c], 0.0f, 1.0f);
            glPopMatrix();
            std::vector<uint8_t> frame = wholeFrame();
            for (int y = 0; y < cellHeight; y++) {
                for (int x = 0; x < cellWidth; x++) {
                    for (int k = 0; k < 3; k++) {
                        int sum = 0;
                        for (int dy = 0; dy < shrink; dy++)
                            for (int dx = 0; dx < shrink; dx++) {
                                // Cell row 0 starts at frame row 767, the top; cell row 191 ends
                                // at frame row 0.
                                int fy = 767 - (y * shrink + dy);  // the frame is bottom row first
                                sum += frame[(size_t(fy) * 1024 + x * shrink + dx) * 4 + k];
                            }
                        int sy = gap + r * (cellHeight + gap) + y;
                        int sx = gap + c * (cellWidth + gap) + x;
                        // The mean of a 4 × 4 block, rounded down; the frame's fourth byte is left
                        // out.
                        sheet[(size_t(sy) * width + sx) * 3 + k] = uint8_t(sum / (shrink * shrink));
                    }
                }
            }
        }
    }
    if (!writePng(argv[1], sheet.data(), 3, width, height, false)) {
        fprintf(stderr, "effects-gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
