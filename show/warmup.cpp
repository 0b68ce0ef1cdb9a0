// The warm-up: frames of every scene window and of the first cue of every effect in each stretch of
// the show, drawn before the music starts. A software GL compiles a shader for every combination of
// state it meets and a GL may make its programs, texture storage and copy paths the first time they
// are used; met in the show, each of those would make a late frame (the show's first frame took 220
// ms on Mesa's llvmpipe, the first of the feedback scene 100 to 200 ms). Drawn here, into a small
// drawable of the show's own formats, with each world cut to its first bodies, they cost little, and
// the show meets them made.
//
// The frames run the script itself, in the show's order, at the positions and times a fixed-tempo
// module has there; startShow then gives back everything they changed (as endShow does, the music,
// held meanwhile, aside) and sets the show up afresh, so the show's frames are what they would have
// been without them.
#include "effects/effects.h"
#include "music/music.h"
#include "platform/platform.h"
#include "show/show.h"
#include "world/world.h"

#include <algorithm>
#include <vector>

static int warmUpOn = 1;
void setWarmUp(int on) { warmUpOn = on; }
int warmUpWanted() { return warmUpOn; }

namespace {

struct position {
    int order, row;
    bool operator<(const position& p) const { return order != p.order ? order < p.order : row < p.row; }
    bool operator==(const position& p) const { return order == p.order && row == p.row; }
};

// The first row of every scene window: the title's and the credits' orders, each world scene's row.
const position sceneStarts[] = {
    {0, 0},  {1, 0},  {2, 0},   {3, 0},   {4, 0},  {4, 31},  {5, 0},  {5, 31},  {6, 0},
    {6, 31}, {7, 0},  {7, 31},  {8, 0},   {8, 28}, {8, 63},  {9, 0},  {9, 29},  {9, 40},
    {10, 0}, {11, 0}, {11, 21}, {11, 41}, {12, 0}, {12, 31}, {13, 0}, {13, 31}, {14, 0},
};
// A second frame where the first draws little: the title's words (from its second frame), the
// bodies of the reveal scenes (their reveal starts at 0 on their first frame).
const position laterFrames[] = {{0, 8}, {6, 8}, {11, 49}};
const int bodiesDrawn = 3;     // of each scene world: enough for every state its passes set
const float effectAge = 0.1f;  // seconds into an effect's life for its second frame
const int rowsPerOrder = 64;

float secondsAt(position p) { return float(p.order * rowsPerOrder + p.row) * pulseUnit; }

// The stretch of the show an order belongs to, the state its effects meet alike: the title, each
// world's two orders (the feedback and the spin of orders 8 and 9 apart), the credits.
int blockOf(int order) {
    const int firstOrders[] = {0, 4, 6, 8, 9, 10, 12, 14};
    int block = 0;
    for (int k = 0; k < 8; k++)
        if (order >= firstOrders[k]) block = k;
    return block;
}

}  // namespace

void rehearseShow() {
    // Where to draw: every scene window's first row, once, and the first cue of every effect type in
    // every stretch of the show, twice, the second time a tenth of a second later, so that what the
    // cue starts is drawn on its way (an effect at its very start may draw nothing).
    struct frame {
        position at;
        bool again;
    };
    std::vector<frame> frames;
    for (const position& p : sceneStarts) frames.push_back({p, false});
    for (const position& p : laterFrames) frames.push_back({p, false});
    std::vector<std::pair<int, int>> started;  // (stretch, type) of the cues taken
    for (int i = 0; i < cueCount; i++) {
        const cue& c = cueTable[i];
        std::pair<int, int> key = {blockOf(c.order), c.type};
        if (std::find(started.begin(), started.end(), key) != started.end()) continue;
        started.push_back(key);
        frames.push_back({{c.order, c.row}, true});
    }
    // In the show's order; a position met twice drawn once, twice where either asks.
    std::sort(frames.begin(), frames.end(), [](const frame& a, const frame& b) { return a.at < b.at; });
    std::vector<frame> once;
    for (const frame& f : frames)
        if (!once.empty() && once.back().at == f.at)
            once.back().again = once.back().again || f.again;
        else
            once.push_back(f);

    if (!beginRehearsal()) return;  // where there is no small drawable, no warm-up
    for (int i = 0; i < 5; i++) sceneWorlds[i].bodyCount = std::min(sceneWorlds[i].bodyCount, bodiesDrawn);
    for (const frame& f : once) {
        setRehearsalPosition(f.at.order, f.at.row);
        for (float later : {0.0f, effectAge}) {
            if (later > 0 && !f.again) break;
            showTime = secondsAt(f.at) + later;
            drawFrame();
        }
    }
    setRehearsalPosition(-1, -1);
    endRehearsal();
}
