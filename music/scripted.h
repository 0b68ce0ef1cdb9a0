// The scripted music backend: tests set the position that musicOrder and musicRow report.
#pragma once

// The position reported from now on, once startMusic has run (order 0 row 0 until then).
void setMusicPosition(int order, int row);
void setMusicEnded(int ended);
