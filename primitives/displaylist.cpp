/*
 * Gives recorded display lists back to GL.
 */
#include "primitives/displaylist.h"

#include <GL/gl.h>

void releaseList(unsigned& list) {
    if (list != noList) glDeleteLists(list, 1);
    // A second release then skips GL.
    list = noList;
}
