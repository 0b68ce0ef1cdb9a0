// The OpenGL ES 3 / WebGL 2 functions the layer draws with, called through one table so that the
// layer's own GL 1.x entry points (glEnable, glClear, ...) can share their names.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// X(return type, name without the gl prefix, parameters)
#define ES_FUNCTIONS(X)                                                                                   \
    X(void, ActiveTexture, (GLenum texture))                                                              \
    X(void, AttachShader, (GLuint program, GLuint shader))                                                \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name))                       \
    X(void, BindBuffer, (GLenum target, GLuint buffer))                                                   \
    X(void, BindTexture, (GLenum target, GLuint texture))                                                 \
    X(void, BindVertexArray, (GLuint array))                                                              \
    X(void, BlendFunc, (GLenum source, GLenum destination))                                               \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                 \
    X(void, Clear, (GLbitfield mask))                                                                     \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                        \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                 \
    X(void, CompileShader, (GLuint shader))                                                               \
    X(void, CopyTexSubImage2D,                                                                            \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,         \
       GLsizei height))                                                                                   \
    X(GLuint, CreateProgram, (void))                                                                      \
    X(GLuint, CreateShader, (GLenum type))                                                                \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers))                                            \
    X(void, DeleteProgram, (GLuint program))                                                              \
    X(void, DeleteShader, (GLuint shader))                                                                \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                          \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                        \
    X(void, DepthFunc, (GLenum func))                                                                     \
    X(void, Disable, (GLenum cap))                                                                        \
    X(void, DisableVertexAttribArray, (GLuint index))                                                     \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                        \
    X(void, Enable, (GLenum cap))                                                                         \
    X(void, EnableVertexAttribArray, (GLuint index))                                                      \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers))                                                    \
    X(void, GenTextures, (GLsizei n, GLuint * textures))                                                  \
    X(void, GenVertexArrays, (GLsizei n, GLuint * arrays))                                                \
    X(GLenum, GetError, (void))                                                                           \
    X(void, GetIntegerv, (GLenum name, GLint * values))                                                   \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log))            \
    X(void, GetProgramiv, (GLuint program, GLenum name, GLint * value))                                   \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log))              \
    X(void, GetShaderiv, (GLuint shader, GLenum name, GLint * value))                                     \
    X(const GLubyte*, GetString, (GLenum name))                                                           \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                                    \
    X(void, LinkProgram, (GLuint program))                                                                \
    X(void, ReadPixels,                                                                                   \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))        \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* text, const GLint* length)) \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask))                                           \
    X(void, StencilOp, (GLenum fail, GLenum depthFail, GLenum pass))                                      \
    X(void, TexImage2D,                                                                                   \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,     \
       GLenum format, GLenum type, const void* pixels))                                                   \
    X(void, TexParameteri, (GLenum target, GLenum name, GLint value))                                     \
    X(void, Uniform1f, (GLint location, GLfloat value))                                                   \
    X(void, Uniform1i, (GLint location, GLint value))                                                     \
    X(void, Uniform2f, (GLint location, GLfloat x, GLfloat y))                                            \
    X(void, Uniform4f, (GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                      \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* m))     \
    X(void, UseProgram, (GLuint program))                                                                 \
    X(void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                   \
    X(void, VertexAttribPointer,                                                                          \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* at))      \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// Turns one row of ES_FUNCTIONS into the declaration of a function pointer: X(void, Clear,
// (GLbitfield mask)) becomes void(GLAPIENTRY* Clear)(GLbitfield mask); with the row's own
// parentheses serving as the parameter list. Those parentheses also keep the commas between
// parameters from splitting the row into more macro arguments. The semicolon has to be here,
// because the rows have none between them. GLAPIENTRY carries the platform's calling convention
// for GL; where that differs from the compiler's default, a pointer without it would call the
// function wrongly.
#define ES_POINTER(type, name, parameters) type(GLAPIENTRY* name) parameters;
// One pointer for each row, called as es.DrawArrays(...). A call through here goes straight to ES
// 3 and past the layer's own records, so code that changes recorded state must update the record
// with it: drawRuns sets gl.boundArray in the very call that binds the array, and useShader copies
// each uniform into gl.shaderHolds. If the two disagree, a later draw skips a change it needs. The
// members have no initialisers here, so nothing may be called through a table that has not been
// filled.
struct esfunctions {
    // The rows expand into members in the order they are listed, so a function is added to the
    // table by adding a row, and taking a row away makes each remaining es. call of that name fail
    // to compile. The row's types are the ones callers are checked against: VertexAttribPointer
    // takes its last argument as const void*, which is why makeVertexArrays casts a byte offset to
    // a pointer. Dropping the gl prefix keeps a member apart from the layer's function of the same
    // name: es.Enable is the ES 3 call, while the glEnable that glCallList replays is the layer's.
    ES_FUNCTIONS(ES_POINTER)
};
#undef ES_POINTER

// The table, filled by startGles.
extern esfunctions es;
