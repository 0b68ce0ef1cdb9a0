// Output folders of the commands that write many files.
#pragma once

// Makes the folder and every missing folder above it (as mkdir -p), unless it is one already.
// Returns null, or why it cannot be had: the system's reason, naming the part that failed; the
// folders it made before the failure are removed again. made, where given, is set to how many it
// made: the last made names of the path.
const char* makeFolder(const char* path, int* made = nullptr);
