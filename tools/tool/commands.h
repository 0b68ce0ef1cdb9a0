// paperlantern-tool: the show's commands for authors and tests, one file each.
//
// A command gets the arguments after its name and returns the process status: 0 done,
// 1 failed, 2 bad arguments (after one line on standard error saying what was wrong).
#pragma once

struct command {
    const char* name;
    const char* summary;  // one line for the program's help
    const char* help;     // the command's own help text
    int (*run)(int argc, char** argv);
};

// Prints "paperlantern-tool NAME: MESSAGE" and the hint to --help on standard error; returns 2.
int badArgument(const command& c, const char* message, const char* argument);

// Whether argv holds --help or -h; the command then prints its help and returns 0.
bool wantsHelp(int argc, char** argv);

extern const command infoCommand;
extern const command captureCommand;
extern const command stillCommand;
extern const command sheetCommand;
extern const command playCommand;
extern const command positionsCommand;
extern const command benchCommand;
extern const command framingCommand;
extern const command hashesCommand;
