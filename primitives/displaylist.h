// Display lists: geometry recorded the first time it is drawn and replayed from then on. A list name
// with all bits set (-1 as a signed number) marks a list that is not built yet.
#pragma once

const unsigned noList = ~0u;

// Deletes a built list from GL (the context must be current) and marks it not built.
void releaseList(unsigned& list);
