// open(2) for a path of any length, for the music (the module) and the platform (the bundle's
// folder): a bundle may lie deeper than PATH_MAX bytes, where open itself refuses the path.
#pragma once

#include <string>

// Opens path with flags (O_CLOEXEC always added), as open(2) does; a path from PATH_MAX bytes on is
// walked through its folders in pieces that fit. Returns the descriptor, or -1 with errno set
// (ENAMETOOLONG for one name longer than a whole path may be).
int openAnyLength(const std::string& path, int flags);
