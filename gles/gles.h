// gles: the GL 1.x subset the show draws with, carried onto OpenGL ES 3 (WebGL 2 in a page, Mesa's
// ES 3 through EGL in the tests).
//
// The show calls GL 1.x and GLU as it always does; this layer defines those entry points (glBegin,
// glVertex3f, glNewList, glRotatef, gluLookAt, ...) and draws them with one shader pair:
//   - immediate mode: vertices are transformed on the processor as they arrive and batched into
//     one vertex buffer, drawn when a state that the batch depends on changes;
//   - display lists: recorded once into vertex buffers of their own and replayed with the
//     matrices of the call;
//   - the matrix stacks and GLU's perspective, look-at and ortho, with GL's float arithmetic;
//   - the fixed-function colour (clamped, modulated by the texture), blend, depth and stencil
//     state, the rest passed on as it is;
//   - lines as triangles: clipped to the view volume, then widened as GL widens them (plain lines
//     a whole number of pixels across the minor axis, smooth lines one pixel wider, square to the
//     line and half a pixel longer at both ends), so wide and smooth lines draw on any ES 3;
//   - quads as the two triangles Mesa makes of them.
// It carries exactly what the show uses: lines, triangles and quads; colour, enable and drawing in
// display lists; one texture unit. Anything else of GL 1.x is not defined here, so the program does
// not link. The ES 3 context must stay current between startGles and stopGles.
#pragma once

#include <cstdint>

// Looks up an ES 3 function by name (eglGetProcAddress). Null in a page: WebGL's own.
typedef void* (*glesloader)(const char* name);

// Takes over the current ES 3 context: the table of its functions, the shader pair, the buffers,
// GL 1.x's initial state. Returns null, or why not (one line).
const char* startGles(glesloader load);
// The exact inverse: every object the layer and the show made through it deleted.
void stopGles();
// Off: every call changes state as before (matrices, colours, lists recorded, textures made) but
// nothing reaches the drawable: no draw, clear or copy. A deterministic run replays the frames
// before the one it wants this way.
void setGlesDrawing(int on);
// Ends a frame: what is batched is drawn, and the drawable's alpha is set to 1 (a page composites
// its canvas with it; the frame's own blending never reads it).
void finishGlesFrame();
// The drawable's pixels, RGBA, bottom row first, after drawing what is batched.
void readGlesPixels(int x, int y, int width, int height, uint8_t* rgba);
