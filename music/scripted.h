// The scripted music backend: tests set the position that musicOrder and musicRow report.
#pragma once

// The position reported from now on, once startMusic has run (order 0 row 0 until then).
void setMusicPosition(int order, int row);
void setMusicEnded(int ended);
// The music heard so far that musicHeardMs reports once startMusic has run; -1 (nothing heard, the
// default) leaves the show's clock to the wall clock alone.
void setMusicHeardMs(double ms);
