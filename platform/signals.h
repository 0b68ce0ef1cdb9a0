// The live platform's end signals (platform/signals.cpp), for the SDL backend.
#pragma once

// The first of SIGINT, SIGTERM, SIGHUP and SIGQUIT that arrived since the program started; 0 for none.
int caughtSignal();
