// Output folders of the commands that write many files.
#include "folders.h"

#include <cerrno>
#include <sys/stat.h>

bool makeFolder(const char* path) {
    if (mkdir(path, 0777) == 0) return true;
    struct stat info;
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
