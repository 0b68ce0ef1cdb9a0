// The page's backends and their controls, set by the page's entry (web/main.cpp) before each run.
//
// platform_page.cpp: the platform layer on the page's canvas (#show): a WebGL 2 context drawn
// through the GL 1.x layer of gles/, Escape and mouse buttons as the page script hands them in.
// music_page.cpp: the music layer on the soundtrack (web/soundtrack.h) that the page script plays.
//
// Either runs live (the page's clock, the sound heard) or still: the frames of a deterministic run,
// as paperlantern-tool draws them, on a virtual clock that every presented frame moves on by
// 1 / fps s, and the music's position read off the row table at that time, without sound.
#pragma once

// The platform: live or still at fps; the drawable of the next openDisplay at render scale s, with 4
// samples per pixel or none.
void setPageClock(int live, int fps);
void setPageDrawable(float scale, int samples);
// The music: live plays the soundtrack in the page; still follows the clock startMusic is handed.
void setPageMusic(int live);
