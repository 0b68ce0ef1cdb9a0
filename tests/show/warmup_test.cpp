// The warm-up: the frames it draws before the music starts leave the show as start-up leaves it,
// and every frame after it is the frame a show without it draws.
#include "tests/show/show_support.h"

#include <gtest/gtest.h>

namespace {

// A run through the show: frames of the title, a world with its first frame's set-up, the
// feedback scene, a spin, the late worlds and the credits, with the effects their cues start.
struct shot {
    int order, row;
    float seconds;
};
const shot shots[] = {
    {0, 0, 0.0f},    {0, 4, 0.6f},    {3, 62, 29.8f},   {4, 0, 30.0f},   {4, 12, 31.5f},   {5, 31, 41.2f},
    {6, 4, 45.5f},   {7, 40, 57.5f},  {8, 4, 60.5f},    {8, 30, 63.6f},  {9, 30, 71.0f},   {10, 12, 76.5f},
    {11, 45, 88.3f}, {12, 36, 94.3f}, {13, 47, 103.1f}, {14, 0, 105.0f}, {14, 10, 106.2f},
};

std::vector<picture> runThrough() {
    std::vector<picture> frames;
    for (const shot& s : shots) {
        frameAt(s.order, s.row, s.seconds);
        frames.push_back(readFrame());
    }
    return frames;
}

TEST(warmUp, theShowAfterItDrawsEveryFrameAsWithoutIt) {
    freshShow();  // without the warm-up
    std::vector<picture> plain = runThrough();

    endShow();
    setWarmUp(1);
    startShow("");
    setWarmUp(0);
    EXPECT_EQ(musicOrder(), 0) << "the rehearsal position is given back to the music";
    // everything the rehearsal changed is as start-up leaves it
    EXPECT_EQ(showEffects.lastIndex, -1);
    for (int i = 0; i < onceFlagCount; i++) EXPECT_EQ(onceFlags[i], 0) << "flag " << i;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(sceneWorlds[i].startTime, -1.0f) << "world " << i;
        EXPECT_GT(sceneWorlds[i].bodyCount, 3) << "world " << i << " has all its bodies again";
        EXPECT_NE(sceneWorlds[i].bodies[0].solidList, noList) << "its lists recorded ahead";
        EXPECT_EQ(sceneWorlds[i].bodies[0].outlineList, noList) << "its edges kept aside";
    }
    EXPECT_EQ(effectCircle.segments, 14);
    EXPECT_EQ(effectCircle.displayList, noList);
    EXPECT_EQ(showTime, 0.0f);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    std::vector<picture> warmed = runThrough();
    ASSERT_EQ(warmed.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i++)
        EXPECT_EQ(differingPixels(plain[i], warmed[i], 0), 0)
            << "order " << shots[i].order << " row " << shots[i].row;
    freshShow();  // as the next test expects to find it
}

// The rehearsal draws into its own small drawable: the show's is left as it was.
TEST(warmUp, leavesTheDrawableAsItFoundIt) {
    freshShow();
    frameAt(4, 12, 31.5f);
    picture before = readFrame();
    rehearseShow();
    EXPECT_EQ(differingPixels(before, readFrame(), 0), 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], displayWidth);
    EXPECT_EQ(viewport[3], displayHeight);
    freshShow();
}

}  // namespace
