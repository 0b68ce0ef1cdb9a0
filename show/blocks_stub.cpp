// STUB: replaced by the title, credits, world scenes and cue table.
#include "show/show.h"
void titleBlock() {}
void worldZeroBlock() {}
void worldOneBlock() {}
void worldTwoBlock() {}
void worldThreeBlock() {}
void worldFourBlock() {}
void creditsBlock() {}
const cue cueTable[] = {{0, 4, 12, 0.3f, cueList}};
const int cueCount = 1;
void runCues(cueBlock) {}
