// Start-up, main loop and end of the show, for whichever backends the program is linked with.
#include <csignal>
#include <cstdio>

#include "app/app.h"
#include "app/stats.h"
#include "platform/platform.h"
#include "show/show.h"

// The status of an end: 0, except that after SIGQUIT the process ends by that signal, now that the
// desktop is back.
static int endStatus() {
    if (endSignal() == SIGQUIT) {
        fflush(stdout);
        signal(SIGQUIT, SIG_DFL);
        raise(SIGQUIT);
    }
    return 0;
}

static double firstShownMs = -1;  // after exec

// The show's first picture on the screen while the warm-up runs.
static void presentFirstPicture() {
    swapBuffers();
    firstShownMs = msSinceExec();
}

int runShow(const char* modulePath) {
    if (endRequested()) return endStatus();  // a signal before anything was shown
    if (const char* why = openDisplay()) {
        fprintf(stderr, "paperlantern: %s\n", why);
        return 1;
    }
    if (endRequested()) {
        closeDisplay();
        return endStatus();
    }
    if (const char* note = drawableNote()) fprintf(stderr, "paperlantern: %s\n", note);
    fputs("jojojo!", stdout);
    fflush(stdout);
    setFirstPicture(presentFirstPicture);
    if (const char* why = startShow(modulePath)) {
        bool askedToEnd = *why == 0;           // the start was left for an end signal or the window's close
        if (!askedToEnd) printf("%s\n", why);  // right after the greeting, as the music's own line
        fflush(stdout);
        closeDisplay();
        return askedToEnd ? endStatus() : 1;
    }

    bool stats = statsWanted();
    framestats record;
    if (stats) reserveStats(record);
    record.firstPresentedMs = firstShownMs;
    while (exitRequested == 0) {
        double begun = exactClockMs();
        directFrame();
        if (keyDown(escapeKey)) exitRequested = 1;
        if (mouseButtonDown()) exitRequested = 1;
        swapBuffers();
        notePresented(exactClockMs() - begun);  // the next frames are drawn for when they are seen
        if (stats) recordFrame(record);
    }
    endShow();
    closeDisplay();
    if (stats) printStats(record, stderr);
    return endStatus();
}
