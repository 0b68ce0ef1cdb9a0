// The scripted music backend: tests set the position that musicOrder and musicRow report.
#pragma once

void setMusicPosition(int order, int row);
void setMusicEnded(int ended);
int musicStarted();  // nonzero once startMusic ran
