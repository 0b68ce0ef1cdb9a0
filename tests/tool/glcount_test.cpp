// bench --count's tallies, against drawings whose counts are known.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "support/offscreen_gl.h"
#include "tools/tool/glcount.h"

namespace {

// A rectangle of whole pixels in a pixel projection: x0..x1, y0..y1.
void rectangle(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void pixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST(glcount, listsCountWhatTheyHoldAtEveryReplay) {
    useOffscreenGl();
    pixelProjection();
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);  // compiled before counting starts: its contents are still known
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 6; i++) glVertex3f(float(i), 0, 0);
    glEnd();
    glBegin(GL_LINES);
    for (int i = 0; i < 4; i++) glVertex3f(0, float(i), 0);
    glEnd();
    glEndList();

    startCounting();
    for (int i = 0; i < 3; i++) glCallList(list);
    glcounts c = takeCounts();
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(c.listReplays, 3);
    EXPECT_EQ(c.vertices, 30);
    EXPECT_EQ(c.triangles, 6);
    EXPECT_EQ(c.lines, 6);
    EXPECT_EQ(c.wideSmoothLines, 0);

    // Wide and smooth only while both hold at the replay.
    glLineWidth(4);
    glCallList(list);
    glEnable(GL_LINE_SMOOTH);
    glCallList(list);
    glLineWidth(1);
    glCallList(list);
    c = takeCounts();
    EXPECT_EQ(c.lines, 6);
    EXPECT_EQ(c.wideSmoothLines, 2);
    glDisable(GL_LINE_SMOOTH);
    stopCounting();
    glDeleteLists(list, 1);
}

TEST(glcount, blendedPixelsAreTheSamplesDrawnWithBlendingOn) {
    useOffscreenGl();
    pixelProjection();
    glDisable(GL_DEPTH_TEST);
    startCounting();
    glClear(GL_COLOR_BUFFER_BIT);
    rectangle(0, 0, 100, 50);  // 5000 pixels, unblended
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    rectangle(0, 0, 10, 30);        // 300 pixels, blended
    rectangle(200, 200, 220, 210);  // 200 more
    glDisable(GL_BLEND);
    rectangle(0, 0, 1, 1);
    glcounts c = takeCounts();
    EXPECT_EQ(c.blendedPixels, 500);
    EXPECT_EQ(c.fragments, 5501);
    EXPECT_EQ(c.triangles, 8);  // four quads
    EXPECT_EQ(c.vertices, 16);
    EXPECT_EQ(c.clears, 1);

    // The next frame starts from nothing.
    c = takeCounts();
    EXPECT_EQ(c.fragments, 0);
    EXPECT_EQ(c.calls, 0);
    stopCounting();
}

TEST(glcount, offItOnlyForwards) {
    useOffscreenGl();
    pixelProjection();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    rectangle(10, 10, 20, 20);
    EXPECT_EQ(pixelAt(15, 15), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixelAt(25, 15), (std::array<int, 3>{0, 0, 0}));
    startCounting();
    glcounts c = takeCounts();  // what ran before counting is not counted
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(c.vertices, 0);
    stopCounting();
}

}  // namespace
