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

// Skipped, the drawing leaves the pixels as they were and GL's state as the drawing would have: the
// current colour of the last primitive, a list's colours and capabilities, a list compiled meanwhile.
TEST(glcount, skippedDrawingDrawsNothingAndLeavesTheStateItWouldHave) {
    useOffscreenGl();
    pixelProjection();
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint prism = glGenLists(1);  // as a solid list: its colour, a triangle, half the colour, culling on
    glNewList(prism, GL_COMPILE);
    glColor3f(0.8f, 0.6f, 0.4f);
    rectangle(0, 0, 100, 100);
    glColor3f(0.4f, 0.3f, 0.2f);
    glEnable(GL_CULL_FACE);
    rectangle(0, 0, 100, 100);
    glEndList();

    skipDrawing(true);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor4f(0.1f, 0.2f, 0.3f, 0.5f);
    glVertex2f(0, 0);
    glVertex2f(50, 0);
    glColor4f(0.9f, 0.8f, 0.7f, 0.6f);
    glVertex2f(50, 50);
    glVertex2f(0, 50);
    glEnd();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.9f);
    EXPECT_EQ(colour[3], 0.6f);
    glCallList(prism);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.4f);
    EXPECT_EQ(colour[3], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLuint later = glGenLists(1);  // compiled while skipping: drawn once the skipping ends
    glNewList(later, GL_COMPILE);
    rectangle(200, 200, 300, 300);
    glEndList();
    skipDrawing(false);

    EXPECT_EQ(pixelAt(10, 10), (std::array<int, 3>{0, 0, 255})) << "neither cleared nor drawn";
    glDisable(GL_CULL_FACE);
    glColor3f(1, 1, 1);
    glCallList(later);
    EXPECT_EQ(pixelAt(250, 250), (std::array<int, 3>{255, 255, 255}));
    glDeleteLists(prism, 1);
    glDeleteLists(later, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
