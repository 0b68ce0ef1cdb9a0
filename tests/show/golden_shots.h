// The golden shots: one picture per block of the show and some effect moments, each a fresh show
// and a few frames at scripted positions and times; the last frame is the picture.
#pragma once

struct step {
    int order, row;
    float seconds;
};
// A shot is a fresh show and a few frames; the last one is the picture.
struct shot {
    const char* name;
    step steps[4];
    int stepCount;
};

const shot shots[] = {
    {"title-order0-first-word", {{0, 0, 4.0f}, {0, 1, 4.0f}}, 2},
    {"title-order2-tidewright", {{2, 0, 10.0f}, {2, 1, 10.0f}}, 2},
    {"title-order3-background", {{3, 0, 20.5f}, {3, 1, 20.5f}}, 2},
    {"order4-camera0-stripe-flash", {{4, 3, 31.0f}, {4, 4, 31.2f}, {4, 5, 31.3f}}, 3},
    {"order5-style1-no-markers", {{5, 8, 40.0f}, {5, 10, 41.2f}}, 2},
    {"order5-wipe-half", {{5, 61, 47.0f}, {5, 62, 47.2f}, {5, 63, 47.317f}}, 3},
    {"order6-reveal-half", {{6, 2, 48.0f}, {6, 3, 48.95f}}, 2},
    {"order7-camera9-arc-flash", {{7, 35, 60.0f}, {7, 36, 61.0f}, {7, 37, 61.1f}}, 3},
    {"order8-ten-strips", {{8, 10, 62.0f}}, 1},
    {"order8-twenty-strips-bar-turn", {{8, 28, 64.0f}, {8, 29, 64.1f}}, 2},
    {"order9-reversed-spin", {{9, 33, 72.0f}}, 1},
    {"order10-tile-flip", {{10, 8, 75.0f}, {10, 12, 75.5f}, {10, 13, 75.6f}}, 3},
    {"order11-camera6", {{11, 25, 85.0f}, {11, 30, 86.0f}}, 2},
    {"order12-style5-turn", {{12, 10, 90.0f}, {12, 14, 90.5f}}, 2},
    {"order13-spin-ring-orbit", {{13, 40, 100.0f}, {13, 47, 100.8f}, {13, 48, 100.9f}}, 3},
    {"order14-credits", {{14, 10, 108.0f}}, 1},
};
