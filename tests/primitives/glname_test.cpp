// GL names held by one owner: a move leaves its source with none, giving back deletes from GL.
#include "primitives/glname.h"
#include "primitives/circle.h"
#include "tests/support/offscreen_gl.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(glname, aMovedListHasOneOwnerAndIsGivenBackOnce) {
    useOffscreenGl();
    listname list(glGenLists(1));
    glNewList(list, GL_COMPILE);
    glEndList();
    unsigned name = list;
    ASSERT_TRUE(glIsList(name));

    listname moved(std::move(list));
    EXPECT_EQ(list, noList);  // the source keeps nothing to give back
    EXPECT_EQ(moved, name);
    releaseList(list);  // holds none: GL is not asked
    EXPECT_TRUE(glIsList(name));

    listname assigned;
    assigned = std::move(moved);
    EXPECT_EQ(moved, noList);
    assigned = std::move(assigned);  // onto itself: the name stays
    EXPECT_EQ(assigned, name);
    releaseList(assigned);
    EXPECT_FALSE(glIsList(name));
    EXPECT_EQ(assigned, noList);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(glname, aMovedTextureHasOneOwnerAndIsGivenBackOnce) {
    useOffscreenGl();
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    glBindTexture(GL_TEXTURE_2D, 0);
    texturename texture(made);
    ASSERT_TRUE(glIsTexture(made));
    texturename moved(std::move(texture));
    EXPECT_EQ(texture, 0u);
    releaseTexture(texture);
    EXPECT_TRUE(glIsTexture(made));
    releaseTexture(moved);
    EXPECT_FALSE(glIsTexture(made));
    EXPECT_EQ(moved, 0u);
}

// A ring moved into another keeps one list between them: the moved-from one has none to give back.
TEST(glname, aMovedRingTakesItsListWithIt) {
    useOffscreenGl();
    circle ring;
    drawSolid(ring, 1.0f);  // records the list
    unsigned name = ring.displayList;
    ASSERT_TRUE(glIsList(name));
    circle moved = std::move(ring);
    EXPECT_EQ(ring.displayList, noList);
    releaseLists(ring);
    EXPECT_TRUE(glIsList(name));
    releaseLists(moved);
    EXPECT_FALSE(glIsList(name));
}

}  // namespace
