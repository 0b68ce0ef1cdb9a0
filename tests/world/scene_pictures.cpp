// scene-pictures: frames of worlds 2, 3 and 4 as the show draws them, written as PNGs to look at.
//
//   scene-pictures DIR   each world head-on (DIR/worldN.png), the title previews of orders 0 and 1,
//                          and frames along every scene window of orders 8 to 13, each a file
//                          DIR/oORDER-rROW-tTENTHS.png
#include <cmath>
#include <cstdio>
#include <string>

#include "music/music.h"
#include "music/scripted.h"
#include "platform/offscreen.h"
#include "show/show.h"
#include "tests/support/offscreen_gl.h"
#include "tests/world/picture.h"
#include "world/world.h"

namespace {

const double orderSeconds = 64 * 0.1171875;  // 64 rows of 0.1171875 s

// One scene window of the script: an order and its rows, drawn from its first row on.
struct window {
    int order, firstRow, lastRow;
};

const window windows[] = {
    {0, 0, 63},   {1, 0, 63},  // title previews of worlds 3 and 2
    {8, 0, 27},   {8, 28, 62},  {9, 0, 28},  {9, 29, 39},  {9, 40, 63}, {10, 0, 63},  {11, 0, 19},
    {11, 21, 39}, {11, 41, 63}, {12, 0, 29}, {12, 31, 63}, {13, 0, 29}, {13, 31, 63},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: scene-pictures DIR   (writes PNG frames of worlds 2, 3, 4)\n");
        return 2;
    }
    std::string dir = argv[1];
    useOffscreenGl();
    startShow("");  // on the scripted music
    int written = 0;
    // Head-on, filling the frame between the bands: the picture as it was cut out.
    for (int index : {2, 3, 4}) {
        glClearColor(0.7f, 0.7f, 0.7f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0, 0, -0.36f);
        renderWorld(sceneWorlds[index], 0.5f);
        std::string name = dir + "/world" + std::to_string(index) + ".png";
        if (!writePicture(name.c_str())) {
            std::fprintf(stderr, "scene-pictures: cannot write %s\n", name.c_str());
            return 1;
        }
        written++;
    }
    for (const window& w : windows) {
        // Every frame of the window at 30 frames a second, so the scene's set-up runs on its
        // first frame and the reveal and the paths run as in the show; four of them written.
        double start = w.order * orderSeconds + w.firstRow * 0.1171875;
        double length = (w.lastRow - w.firstRow + 1) * 0.1171875;
        int frames = int(length * 30);
        for (int f = 0; f < frames; f++) {
            double t = start + f / 30.0;
            int row = w.firstRow + int((t - start) / 0.1171875);
            setMusicPosition(w.order, row);
            setClockMs(musicStartMs + t * 1000);
            directFrame();
            bool keep = f == 0 || f == frames / 3 || f == 2 * frames / 3 || f == frames - 1;
            if (!keep) continue;
            char name[64];
            std::snprintf(name, sizeof name, "/o%02d-r%02d-t%03d.png", w.order, row,
                          int(std::lround((t - start) * 10)));
            if (!writePicture((dir + name).c_str())) {
                std::fprintf(stderr, "scene-pictures: cannot write %s%s\n", dir.c_str(), name);
                return 1;
            }
            written++;
        }
    }
    std::printf("%d pictures in %s\n", written, dir.c_str());
    return 0;
}
