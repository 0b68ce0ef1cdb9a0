// glname: the name of a GL object the show made (a display list, a texture), held by one owner.
//
// It moves and does not copy, and the source of a move is left holding no name, so a world moved
// from keeps no lists to give back twice. It reads as the name it holds (for glCallList,
// glBindTexture, comparisons). Giving the object back to GL is explicit, with the context current:
// releaseList, releaseTexture.
#pragma once

template <unsigned none>
class glname {
public:
    unsigned name = none;  // as GL gave it; none while the holder has no object

    glname() {}
    explicit glname(unsigned given) : name(given) {}
    glname(glname&& from) : name(from.name) { from.name = none; }
    glname& operator=(glname&& from) {
        unsigned taken = from.name;  // a move onto itself keeps the name
        from.name = none;
        name = taken;
        return *this;
    }
    glname(const glname&) = delete;
    glname& operator=(const glname&) = delete;
    operator unsigned() const { return name; }
    virtual ~glname() {}
};

// A display list: all bits set (-1 as a signed number) while it is not built yet.
const unsigned noList = ~0u;
typedef glname<noList> listname;
// A texture: 0 while there is none.
typedef glname<0> texturename;

// Deletes a built list from GL and leaves its holder with none.
void releaseList(listname& list);
// Deletes a texture from GL and leaves its holder with none.
void releaseTexture(texturename& texture);
