// Start-up, main loop and end of the show, for whichever backends the program is linked with.
#include <cstdio>

#include "app/app.h"
#include "platform/platform.h"
#include "show/show.h"

int runShow(const char* modulePath) {
    if (const char* why = openDisplay()) {
        fprintf(stderr, "paperlantern: %s\n", why);
        return 1;
    }
    fputs("jojojo!", stdout);
    fflush(stdout);
    if (const char* why = startShow(modulePath)) {
        printf("%s\n", why);  // right after the greeting, as the music's own line
        fflush(stdout);
        closeDisplay();
        return 1;
    }

    while (exitRequested == 0) {
        directFrame();
        if (keyDown(escapeKey)) exitRequested = 1;
        if (mouseButtonDown()) exitRequested = 1;
        swapBuffers();
    }
    endShow();
    closeDisplay();
    return 0;
}
