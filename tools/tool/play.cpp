// play, as paperlantern-tool runs it: the live backends are another program's (a program links one
// platform and one music backend), so after checking the arguments and the module this command
// becomes paperlantern-play, beside it in the bundle.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "arguments.h"
#include "music/module.h"
#include "platform/platform.h"
#include "playoptions.h"

int runPlay(int argc, char** argv) {
    playoptions options;
    int status = 0;
    if (!readPlayOptions(argc, argv, options, status)) return status;
    // The live program plays the module; it is refused here, before a window opens, when it cannot be.
    std::string path = modulePath(options.module);
    const char* why = "";
    openmpt_module* module = loadModule(path.c_str(), &why);
    if (!module) return refuseModule(playCommand, options.module, path, why);
    openmpt_module_destroy(module);
    std::string program = std::string(bundlePath()) + "/" + playProgram;
    std::vector<char*> args;
    args.push_back(const_cast<char*>(playProgram));
    for (int i = 0; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    fflush(stdout);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "paperlantern-tool play: cannot start %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}
