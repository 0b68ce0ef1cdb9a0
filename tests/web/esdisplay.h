// Test support: the show's platform on an ES 3 context of Mesa (EGL, surfaceless), drawn through
// the GL 1.x layer of gles/ as a page draws it, with the virtual clock of a deterministic run: frame
// n is shown at n / 60 s. The native twin of the page's backend, so that the layer's pictures can be
// set beside the GL 1.x path's on the same machine.
#pragma once

#include <cstdint>
#include <vector>

// The frame presented last, RGBA, bottom row first; read by swapBuffers only while asked to.
void keepPresentedFrames(bool keep);
const std::vector<uint8_t>& presentedFrame();
int framesPresented();
// Frames a second of the virtual clock (default 60), set before the show starts.
void setEsFrameRate(int fps);
