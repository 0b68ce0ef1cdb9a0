// The show's scene windows, as the contact sheet and the benchmark split the show: the title
// (orders 0–3), every scene of orders 4–13 and the credits (order 14).
#pragma once

struct scenewindow {
    const char* label;  // upper case, as the sheet prints it
    int firstOrder, lastOrder;
    int firstRow, lastRow;  // in every order of the window
};

extern const scenewindow sceneWindows[];
extern const int sceneWindowCount;  // 20
// The window that plays at this position; -1 for the rows between two scenes of an order (rows
// 30 of orders 4–7 and 12–13, rows 20 and 40 of order 11), which draw no world, and after the show.
int windowAt(int order, int row);
