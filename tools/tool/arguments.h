// A command's arguments: a table of options, each with the reader of its value, from which the
// command's help is written too.
//
//   const char* output = nullptr;
//   int fps = 60;
//   const option options[] = {
//       textOption("-o", "FILE", "the file to write", output),
//       wholeOption("--fps", "N", "frames a second, 1 to 240 (default 60)", fps, 1, 240),
//   };
//   int status = 0;
//   if (!readArguments(someCommand, options, argc, argv, status)) return status;
//
// Every value is read by the same strict rules: nothing around it (no spaces), whole numbers and
// decimals in plain digits (no sign, exponent or hexadecimal), sizes as WIDTHxHEIGHT with a
// lower-case x. A wrong argument gets one line on standard error, "paperlantern-tool COMMAND:
// ... (see paperlantern-tool COMMAND --help)", and the command returns status 2.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/values.h"

// A command of paperlantern-tool. It gets the arguments after its name and returns the process
// status: 0 done, 1 failed, 2 bad arguments (after one line on standard error saying what was wrong).
struct command {
    const char* name;
    const char* summary;  // one line for the program's help
    const char* usage;    // the help's first lines: "usage: paperlantern-tool NAME ..."
    const char* about;    // what the command does, printed between the usage and the options
    const char* notes;    // printed after the options, or null
    int (*run)(int argc, char** argv);
    const char* program = nullptr;  // a program of its own that reads these arguments, or null
};

// Prints "paperlantern-tool NAME: MESSAGE 'ARGUMENT'" and the hint to --help on standard error
// ("PROGRAM: ..." and "PROGRAM --help" for a command that is a program of its own); returns 2.
int badArgument(const command& c, const char* message, const char* argument);

// How many words follow an option's name.
enum optionwords {
    noValue,        // a switch
    oneValue,       // always one
    optionalValue,  // one when the next word does not begin with '-'
    twoValues,      // always two
};

struct option;
// Reads an option's values (o.words of them; none for a switch or an optional value not given)
// into its target. False after the command's one error line.
typedef bool (*optionreader)(const command& c, const option& o, const char* const* values);

struct option {
    const char* name;              // "--fps", "-o"
    const char* value;             // its value as the help names it ("N", "FILE"); null for a switch
    const char* help;              // what it does, in words: the help wraps them
    optionreader read;             // sets the target
    void* target;                  // a variable of the command's run
    optionwords words = oneValue;  // the words after the name
    double low = 0, high = 0;      // the range of a number
    int set = 1;                   // the value a switch sets
    const char* phrase = nullptr;  // what a number is, for its error line ("a whole number")
};

// Reads argv against the table: each option's name, then its value words, or --name=value in one
// word for an option of one value. True when every word was read: the command goes on. False when it
// is to return status at once: 0 after printing its help (--help or -h anywhere; 1 when it could not
// be written), 2 after the one line on a bad argument (an unknown word, a missing or wrong value).
bool readArguments(const command& c, const option* options, size_t count, int argc, char** argv, int& status);
template <size_t n>
bool readArguments(const command& c, const option (&options)[n], int argc, char** argv, int& status) {
    return readArguments(c, options, n, argc, argv, status);
}
// The command's help: its usage and about, one entry per option, its notes.
void printHelp(FILE* out, const command& c, const option* options, size_t count);

// The values' readers, by the same rules everywhere (base/values.h: readWhole, readDecimal, readSize),
// and seconds by those rules too.
// A time in seconds as written, a plain decimal from 0 to 3600, kept digit for digit.
struct seconds {
    std::string whole;           // its digits before the point, leading zeros dropped
    std::string fraction;        // its digits after the point
    const char* text = nullptr;  // as it was written
};
bool readSeconds(const char* text, seconds& s);
// The frame on screen at that time at fps frames a second, floor(seconds × fps), from the decimal
// digits themselves: "67.35" at 60 is frame 4041 (the double nearest 67.35 lies below it and gives 4040).
int frameAt(const seconds& s, int fps);

// The options, by what their value is.
// A switch: target ← set.
option switchOption(const char* name, const char* help, int& target, int set = 1);
option switchOption(const char* name, const char* help, bool& target);
// A word taken as it stands (a path).
option textOption(const char* name, const char* value, const char* help, const char*& target);
// Two words taken as they stand.
option pairOption(const char* name, const char* value, const char* help, const char* (&target)[2]);
// A whole number from low to high; phrase names it in the error line.
option wholeOption(const char* name, const char* value, const char* help, int& target, int low, int high,
                   const char* phrase = "a whole number");
// Seconds (readSeconds), once or each time the option is given.
option secondsOption(const char* name, const char* value, const char* help, std::optional<seconds>& target);
option secondsOption(const char* name, const char* value, const char* help, std::vector<seconds>& target);
// --module PATH: another XM module instead of the bundle's own.
option moduleOption(const char*& module,
                    const char* help = "play this XM module instead of the bundle's own");

// The picture of a run: the show drawn at a render scale, in frames of a size (the drawable
// letterboxed on black in them where they are not 4:3).
struct framesize {
    float scale = 1;
    int width = 1024, height = 768;  // of the frames written
    int multisample = 1;             // 4 samples per pixel from scale 1.5 on, where the GL offers them
    const char* given = nullptr;     // the option that set it: "--size" or "--scale", or null
};
// --size WxH, --scale S (one of them) and --no-multisample. A size or scale that calls for a drawable
// larger than this machine's GL draws is refused as it is read (status 2, the limit named), where
// the program says how large that is.
option sizeOption(framesize& size);
option scaleOption(framesize& size);
option multisampleOption(int& multisample);
// The largest render scale this machine's GL draws the frames at (paperlantern-tool: its offscreen
// backend's), asked once, the first time a size or scale above 1 is read; limitedBy names the limit.
// Null (the default): nothing is checked.
extern float (*drawableScaleLimit)(const char** limitedBy);

// The module to play: the one given after --module (null for none) or the bundle's own
// Contents/Resources/TUNDRAS.XM.
std::string modulePath(const char* given);
// Refuses a module that cannot be played, saying why: for a given module as a bad argument (status
// 2), for the bundle's own as a broken bundle (status 1). Returns the status.
int refuseModule(const command& c, const char* given, const std::string& path, const char* why);
