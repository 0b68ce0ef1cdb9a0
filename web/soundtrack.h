// The page's music: the show's module rendered at build time by the offline player (soundtrack.cpp,
// the program paperlantern-soundtrack) into the file the page plays, and the start of every row in
// it, generated beside it as C++. The row heard at audio frame f is the last one starting at or
// before f.
#pragma once

struct soundtrackrow {
    int frame;  // its first audio frame, at 44100 a second from the start of playback
    int order;
    int row;
};

extern const soundtrackrow soundtrackRows[];  // in playing order, to the first row of order 15
extern const int soundtrackRowCount;
extern const int soundtrackEndFrame;  // where the module ends, or -1 when order 15 comes first
