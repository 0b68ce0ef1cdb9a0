// The show's scene windows.
#include "windows.h"

// Turns a playback position into the index of the scene that covers it. windowAt compares order
// and row with the table's entries from the front and returns the first match. The entries don't
// overlap, so a position has at most one match; reordering them changes the returned numbers.
const scenewindow sceneWindows[] = {
    {"TITLE  ORDERS 0-3", 0, 3, 0, 63},       {"ORDER 4  ROWS 0-29", 4, 4, 0, 29},
    {"ORDER 4  ROWS 31-63", 4, 4, 31, 63},    {"ORDER 5  ROWS 0-29", 5, 5, 0, 29},
    {"ORDER 5  ROWS 31-63", 5, 5, 31, 63},    {"ORDER 6  ROWS 0-29", 6, 6, 0, 29},
    {"ORDER 6  ROWS 31-63", 6, 6, 31, 63},    {"ORDER 7  ROWS 0-29", 7, 7, 0, 29},
    {"ORDER 7  ROWS 31-63", 7, 7, 31, 63},    {"ORDER 8  FEEDBACK", 8, 8, 0, 63},
    {"ORDER 9  SPIN", 9, 9, 0, 63},           {"ORDER 10", 10, 10, 0, 63},
    {"ORDER 11  ROWS 0-19", 11, 11, 0, 19},   {"ORDER 11  ROWS 21-39", 11, 11, 21, 39},
    {"ORDER 11  ROWS 41-63", 11, 11, 41, 63}, {"ORDER 12  ROWS 0-29", 12, 12, 0, 29},
    {"ORDER 12  ROWS 31-63", 12, 12, 31, 63}, {"ORDER 13  ROWS 0-29", 13, 13, 0, 29},
    {"ORDER 13  ROWS 31-63", 13, 13, 31, 63}, {"CREDITS  ORDER 14", 14, 14, 0, 63},
};
const int sceneWindowCount = int(sizeof sceneWindows / sizeof sceneWindows[0]);

int windowAt(int order, int row) {
    if (order < 0) order = 0;  // before playback the title shows
    for (int i = 0; i < sceneWindowCount; i++) {
        const scenewindow& w = sceneWindows[i];
        // Both ends are inclusive: order 11 row 39 gives index 13, while row 40 matches no entry.
        if (order >= w.firstOrder && order <= w.lastOrder && row >= w.firstRow && row <= w.lastRow) return i;
    }
    return -1;
}
