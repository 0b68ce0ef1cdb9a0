// paperlantern-tool: the show's commands for authors and tests, one file each. A command's run reads
// its arguments against its table of options (arguments.h), which also writes its help.
#pragma once

#include "arguments.h"

extern const command infoCommand;
extern const command captureCommand;
extern const command stillCommand;
extern const command sheetCommand;
extern const command playCommand;
extern const command positionsCommand;
extern const command benchCommand;
extern const command framingCommand;
extern const command hashesCommand;
