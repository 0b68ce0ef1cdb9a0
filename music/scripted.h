// The scripted music backend: tests set the position that musicOrder and musicRow report.
#pragma once

// The position reported from now on, once startMusic has run (order 0 row 0 until then).
void setMusicPosition(int order, int row);
void setMusicEnded(int ended);
// The music heard so far that musicHeardMs reports once startMusic has run (-1: nothing heard yet),
// until stopMusic; before a test sets it, the music heard keeps in step with the clock given to
// startMusic, as the offline music does.
void setMusicHeardMs(double ms);
