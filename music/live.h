// The live music backend's own controls, for programs other than the show (which uses none).
#pragma once

// Plays the module at path (as given, relative to the working directory) instead of
// Contents/Resources/TUNDRAS.XM below bundlePath(); the working directory then stays where it is.
void setLiveModulePath(const char* path);
// Starts playback at row 0 of this order instead of order 0.
void setLiveStartOrder(int order);
