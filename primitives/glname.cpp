// The names of GL objects given back.
#include "primitives/glname.h"

#include <GL/gl.h>

void releaseList(listname& list) {
    if (list.name != noList) glDeleteLists(list.name, 1);
    list = listname();
}

void releaseTexture(texturename& texture) {
    if (texture.name != 0) glDeleteTextures(1, &texture.name);
    texture = texturename();
}
