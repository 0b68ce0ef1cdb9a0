// Test support: what the code under test prints on standard output, caught in a file of this
// process's own and given back as text.
#pragma once

#include "tools/files/files.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

class caughtoutput {
public:
    caughtoutput() {
        std::fflush(stdout);
        saved = dup(1);
        int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        dup2(file, 1);
        close(file);
    }
    caughtoutput(const caughtoutput&) = delete;
    caughtoutput& operator=(const caughtoutput&) = delete;
    virtual ~caughtoutput() { release(); }

    // Standard output back where it was; everything printed meanwhile.
    std::string text() {
        release();
        return caught;
    }

private:
    void release() {
        if (saved < 0) return;
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        saved = -1;
        readFile(path.c_str(), caught);
        std::remove(path.c_str());
    }
    std::string path = "/tmp/paperlantern-" + std::to_string(getpid()) + "-stdout";
    std::string caught;
    int saved = -1;
};
