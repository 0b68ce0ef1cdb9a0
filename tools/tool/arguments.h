// Argument reading shared by the commands: option values, numbers and the module to play.
//
// Each reader prints the command's one error line (badArgument) and returns false when the
// argument is wrong; the command then returns status 2.
#pragma once

#include <string>

#include "commands.h"

// The value after the option at argv[i], moving i onto it; null when the option is the last word.
const char* optionValue(const command& c, int argc, char** argv, int& i);
// A whole number from low to high.
bool wholeNumber(const command& c, const char* option, const char* text, int low, int high, int& value);
// A time in seconds from 0 to an hour, written as a plain decimal (digits, a point, digits), and the
// frame on screen then at fps frames a second: floor(seconds × fps), from the decimal digits
// themselves, so "67.35" at 60 is frame 4041 (a double of 67.35 lies below it and gives 4040).
bool frameAtSeconds(const command& c, const char* option, const char* text, int fps, int& frame);
// The picture of a run: the show drawn at a render scale, in frames of a size (the drawable
// letterboxed on black in them where they are not 4:3).
struct framesize {
    float scale = 1;
    int width = 1024, height = 768;  // of the frames written
    int multisample = 1;             // 4 samples per pixel from scale 1.5 on, where the GL offers them
    const char* given = nullptr;     // the option that set it: "--size" or "--scale", or null
};
// Reads --size WxH, --scale S or --no-multisample at argv[i]: 1 when it was one of them (i is then on
// its last word), 0 when argv[i] is none of them, -1 after the command's error line (status 2).
int sizeOption(const command& c, int argc, char** argv, int& i, framesize& size);
// The help lines of those options, for the commands' help texts.
#define SIZE_OPTIONS_HELP                                                                               \
    "  --size WxH     frames of W x H pixels, 16 to 16384 each (default 1024x768): the show drawn at\n" \
    "                 the scale that fills them, letterboxed on black where they are not 4:3\n"         \
    "  --scale S      the show drawn at S times 1024 x 768 (0.0625 to 16), frames of that size\n"       \
    "  --no-multisample  no smoothing of edges (from scale 1.5 on the show has 4 samples per pixel)\n"

// The module to play: the one given after --module (null for none) or the bundle's own
// Contents/Resources/TUNDRAS.XM.
std::string modulePath(const char* given);
// Refuses a module that cannot be played, saying why: for a given module as a bad argument (status
// 2), for the bundle's own as a broken bundle (status 1). Returns the status.
int refuseModule(const command& c, const char* given, const std::string& path, const char* why);
