// Screen-space helpers: the pixel overlay bracket, the feedback texture and its strips, the
// swaying shadow band of the title.
#pragma once

// Pushes both matrices and sets a projection in pixels of the 1024 × 768 picture; the modelview is
// not reset.
void beginOverlay();
// Pops both matrices; texturing and blending off, depth test on, modelview current.
void endOverlay();
// A new 1024 × 1024 texture (times the render scale), linear filters, repeat; left bound to GL_TEXTURE_2D.
unsigned createFeedbackTexture();
// The texture as a band of stripCount strips from y 100 to 668, each slice shifted by i × shift.
void drawFeedbackGrid(int stripCount, int mode, float shift, unsigned texture);
// The soft vertical shadow band, swaying with showTime, at a horizontal offset.
void drawBackdrop(float offsetX);
