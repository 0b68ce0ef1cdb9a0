// A progress bar on standard error: frames done, speed relative to real time, time left.
#pragma once

class progress {
public:
    virtual ~progress() {}
    int total = 0;  // frames the run will make
    int fps = 60;
    double startSeconds = 0;   // wall clock at the start
    double shownSeconds = -1;  // wall clock of the last redraw
};

void startProgress(progress& p, int totalFrames, int fps);
// Redraws the bar at most four times a second, and always for the last frame.
void showProgress(progress& p, int framesDone);
// Ends the bar's line.
void endProgress(progress& p);
