// A progress bar on standard error: frames done, speed relative to real time, time left. It is
// drawn only where standard error is a terminal, where someone watches it; into a file, a pipe or
// a test's log it would be carriage returns and noise, so there the run stays quiet.
#pragma once

class progress {
public:
    virtual ~progress() {}
    bool visible = false;  // standard error is a terminal
    int total = 0;         // frames the run will make
    int fps = 60;
    double startSeconds = 0;   // wall clock at the start
    double shownSeconds = -1;  // wall clock of the last redraw
};

// Whether a bar would be drawn: a command may then do the work of knowing its total.
bool progressVisible();
void startProgress(progress& p, int totalFrames, int fps);
// Redraws the bar at most four times a second, and always for the last frame.
void showProgress(progress& p, int framesDone);
// Ends the bar's line.
void endProgress(progress& p);
