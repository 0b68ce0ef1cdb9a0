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
// The module to play: the one given after --module (null for none) or the bundle's own
// Contents/Resources/TUNDRAS.XM.
std::string modulePath(const char* given);
// Refuses a module that cannot be played, saying why: for a given module as a bad argument (status
// 2), for the bundle's own as a broken bundle (status 1). Returns the status.
int refuseModule(const command& c, const char* given, const std::string& path, const char* why);
