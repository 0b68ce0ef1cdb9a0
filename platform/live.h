// The live platform backend's own controls, for programs other than the show (which uses none).
#pragma once

// Opens a 1024 × 768 window with the cursor shown instead of taking the whole desktop; the picture
// still scales, letterboxed, when the window is resized. Call before openDisplay.
void setLiveWindowed(int windowed);
