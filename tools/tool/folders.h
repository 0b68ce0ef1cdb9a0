// Output folders of the commands that write many files.
#pragma once

// Makes the folder (its parent must exist) unless it is one already; false when it cannot be had.
bool makeFolder(const char* path);
