// Frame pacing and the music against the picture, over a live run, for the viewer's own check:
// the show prints them to standard error at its end when LANTERN_STATS is set (paperlantern-tool
// play --stats sets it).
#pragma once

#include <cstdio>
#include <vector>

class framestats {
public:
    std::vector<double> presentedMs;  // the clock right after each present, milliseconds
    std::vector<double> leadMs;       // per presented frame: music heard then minus the frame's showTime
    std::vector<double> aheadMs;      // per presented frame: how far ahead of the music heard it was drawn
    double firstPresentedMs = -1;     // the first present, in ms after the program's exec (the first
                                      // picture's, shown while the show warms up, where it was)
    virtual ~framestats() {}
};

// Whether the environment asks for the report (LANTERN_STATS set, and not to "0").
bool statsWanted();
// Room for a long show, so recording does not allocate as the show runs.
void reserveStats(framestats& s);
// After a present: its time, and how far the music heard leads the picture just shown.
void recordFrame(framestats& s);
// The report: the first present after exec; frames presented; the interval between presents (median, p99,
// worst) and how many came later than 1.5 refresh periods; the music's lead over the picture (median, p5,
// p95, worst), and how far ahead of the music each frame was drawn for its draw and present (median).
void printStats(const framestats& s, FILE* out);
