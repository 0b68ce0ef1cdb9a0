// The live platform backend's own controls, for programs other than the show (which uses none).
// Call them before openDisplay.
#pragma once

// Opens a 1024 × 768 window with the cursor shown instead of taking the whole desktop; the picture
// still scales, letterboxed, when the window is resized.
void setLiveWindowed(int windowed);
// Opens a window of width × height instead of taking the whole desktop (0 × 0: as setLiveWindowed).
void setLiveWindowSize(int width, int height);
// The render scale: pickScale (the default) takes the scale that fills the desktop or the window,
// falling back to 1 on a software renderer; fillScale the same without that fallback; a scale above
// 0 is used as it is, the picture then fitted to the window as it is shown. Every choice keeps to
// what the GL allows (drawableNote says when it had to).
void setLiveScale(float scale);
const float pickScale = 0;
const float fillScale = -1;
// Whether the drawable has 4 samples per pixel at scale 1.5 or more, where the GL offers them
// (default yes). Below 1.5 it never has.
void setLiveMultisampling(int on);
