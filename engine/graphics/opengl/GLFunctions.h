/*
 * Builds the table's struct from two macro lists, one for functions linked from the system's
 * libraries and one for those looked up at run time. The macro passed as X decides what becomes of
 * a row: a member here, an assignment or a reset in the source file. A table is filled in a fixed
 * order: System first, then, with a context current, ClearExtensions and a Resolve for each group
 * the context supports. Code that uses a later entry point must be ready to find it null, since
 * its group may not have been resolved.
 */
#pragma once
// Every OpenGL call of the driver goes through one table of entry points: the OpenGL 1.1 and GLU functions of the
// system's libraries, and the later entry points resolved from the context, null where the driver has none. Tests
// replace entries to record calls or to answer queries without a context.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace Engine::Graphics {

// The packed pixel types (GL_UNSIGNED_INT_8_8_8_8 and the REV forms) are chosen for a little-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the OpenGL texture formats assume a little-endian host");

// The OpenGL 1.1 entry points the driver uses, as X(name, return type, parameters).
#define QV_GL_CORE_FUNCTIONS(X)                                                                                    \
    X(GetString, const GLubyte*, (GLenum name))                                                                    \
    X(GetIntegerv, void, (GLenum pname, GLint* params))                                                            \
    X(GetFloatv, void, (GLenum pname, GLfloat* params))                                                            \
    X(GetError, GLenum, (void))                                                                                    \
    X(Viewport, void, (GLint x, GLint y, GLsizei width, GLsizei height))                                          \
    X(Scissor, void, (GLint x, GLint y, GLsizei width, GLsizei height))                                           \
    X(Clear, void, (GLbitfield mask))                                                                              \
    X(ClearColor, void, (GLclampf r, GLclampf g, GLclampf b, GLclampf a))                                         \
    X(ClearDepth, void, (GLclampd depth))                                                                          \
    X(ClearStencil, void, (GLint s))                                                                               \
    X(Enable, void, (GLenum cap))                                                                                  \
    X(Disable, void, (GLenum cap))                                                                                 \
    X(Flush, void, (void))                                                                                         \
    X(Finish, void, (void))                                                                                        \
    X(ReadBuffer, void, (GLenum mode))                                                                             \
    X(ReadPixels, void, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels))     \
    X(PixelStorei, void, (GLenum pname, GLint param))                                                              \
    X(GenTextures, void, (GLsizei n, GLuint* textures))                                                            \
    X(DeleteTextures, void, (GLsizei n, const GLuint* textures))                                                   \
    X(BindTexture, void, (GLenum target, GLuint texture))                                                          \
    X(TexImage2D, void,                                                                                            \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format,       \
       GLenum type, const GLvoid* pixels))                                                                         \
    X(TexSubImage2D, void,                                                                                         \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,            \
       const GLvoid* pixels))                                                                                      \
    X(TexParameteri, void, (GLenum target, GLenum pname, GLint param))                                             \
    X(GetTexImage, void, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels))                \
    X(CopyTexSubImage2D, void,                                                                                     \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei w, GLsizei h))          \
    X(TexEnvi, void, (GLenum target, GLenum pname, GLint param))                                                   \
    X(TexEnvf, void, (GLenum target, GLenum pname, GLfloat param))                                                 \
    X(TexEnvfv, void, (GLenum target, GLenum pname, const GLfloat* params))                                        \
    X(MatrixMode, void, (GLenum mode))                                                                             \
    X(LoadIdentity, void, (void))                                                                                  \
    X(LoadMatrixf, void, (const GLfloat* m))                                                                       \
    X(Ortho, void, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f))                      \
    X(Frustum, void, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f))                    \
    X(Translatef, void, (GLfloat x, GLfloat y, GLfloat z))                                                         \
    X(Rotatef, void, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                                             \
    X(Scalef, void, (GLfloat x, GLfloat y, GLfloat z))                                                             \
    X(Color4f, void, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                                 \
    X(VertexPointer, void, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr))                          \
    X(NormalPointer, void, (GLenum type, GLsizei stride, const GLvoid* ptr))                                       \
    X(ColorPointer, void, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr))                           \
    X(TexCoordPointer, void, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr))                        \
    X(EnableClientState, void, (GLenum cap))                                                                       \
    X(DisableClientState, void, (GLenum cap))                                                                      \
    X(DrawArrays, void, (GLenum mode, GLint first, GLsizei count))                                                 \
    X(DrawElements, void, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices))                       \
    X(BlendFunc, void, (GLenum sfactor, GLenum dfactor))                                                           \
    X(DepthFunc, void, (GLenum func))                                                                              \
    X(DepthMask, void, (GLboolean flag))                                                                           \
    X(ColorMask, void, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))                                       \
    X(AlphaFunc, void, (GLenum func, GLclampf ref))                                                                \
    X(StencilMask, void, (GLuint mask))                                                                            \
    X(StencilOp, void, (GLenum fail, GLenum zfail, GLenum zpass))                                                  \
    X(StencilFunc, void, (GLenum func, GLint ref, GLuint mask))                                                    \
    X(CullFace, void, (GLenum mode))                                                                               \
    X(FrontFace, void, (GLenum mode))                                                                              \
    X(ShadeModel, void, (GLenum mode))

// The later entry points, resolved from the context: X(name, pointer type).
#define QV_GL_EXTENSION_FUNCTIONS(X)                                                                               \
    X(ActiveTextureARB, PFNGLACTIVETEXTUREARBPROC)                                                                 \
    X(ClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC)                                                     \
    X(SecondaryColorPointerEXT, PFNGLSECONDARYCOLORPOINTEREXTPROC)                                                 \
    X(CompressedTexImage2DARB, PFNGLCOMPRESSEDTEXIMAGE2DARBPROC)                                                   \
    X(CompressedTexSubImage2DARB, PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC)                                             \
    X(IsRenderbufferEXT, PFNGLISRENDERBUFFEREXTPROC)                                                               \
    X(BindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC)                                                           \
    X(DeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC)                                                     \
    X(GenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC)                                                           \
    X(RenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC)                                                     \
    X(GetRenderbufferParameterivEXT, PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC)                                       \
    X(IsFramebufferEXT, PFNGLISFRAMEBUFFEREXTPROC)                                                                 \
    X(BindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC)                                                             \
    X(DeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC)                                                       \
    X(GenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC)                                                             \
    X(CheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)                                               \
    X(FramebufferTexture1DEXT, PFNGLFRAMEBUFFERTEXTURE1DEXTPROC)                                                   \
    X(FramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)                                                   \
    X(FramebufferTexture3DEXT, PFNGLFRAMEBUFFERTEXTURE3DEXTPROC)                                                   \
    X(FramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC)                                             \
    X(GetFramebufferAttachmentParameterivEXT, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC)                     \
    X(DrawRangeElementsEXT, PFNGLDRAWRANGEELEMENTSEXTPROC)                                                         \
    X(CreateProgramObjectARB, PFNGLCREATEPROGRAMOBJECTARBPROC)                                                     \
    X(LinkProgramARB, PFNGLLINKPROGRAMARBPROC)                                                                     \
    X(AttachObjectARB, PFNGLATTACHOBJECTARBPROC)                                                                   \
    X(UseProgramObjectARB, PFNGLUSEPROGRAMOBJECTARBPROC)                                                           \
    X(ShaderSourceARB, PFNGLSHADERSOURCEARBPROC)                                                                   \
    X(CompileShaderARB, PFNGLCOMPILESHADERARBPROC)                                                                 \
    X(CreateShaderObjectARB, PFNGLCREATESHADEROBJECTARBPROC)                                                       \
    X(DetachObjectARB, PFNGLDETACHOBJECTARBPROC)                                                                   \
    X(DeleteObjectARB, PFNGLDELETEOBJECTARBPROC)                                                                   \
    X(GetObjectParameterivARB, PFNGLGETOBJECTPARAMETERIVARBPROC)                                                   \
    X(GetInfoLogARB, PFNGLGETINFOLOGARBPROC)                                                                       \
    X(GenBuffersARB, PFNGLGENBUFFERSARBPROC)                                                                       \
    X(BindBufferARB, PFNGLBINDBUFFERARBPROC)                                                                       \
    X(BufferDataARB, PFNGLBUFFERDATAARBPROC)                                                                       \
    X(BufferSubDataARB, PFNGLBUFFERSUBDATAARBPROC)                                                                 \
    X(DeleteBuffersARB, PFNGLDELETEBUFFERSARBPROC)                                                                 \
    X(MapBufferARB, PFNGLMAPBUFFERARBPROC)                                                                         \
    X(UnmapBufferARB, PFNGLUNMAPBUFFERARBPROC)

// Holds plain function pointers, and every one starts as null, so a table made without System can
// call nothing until its entries are set. It owns nothing, and copying it copies the addresses:
// System hands one back by value, and CGraphics_OGL keeps its own as m_gl. Two tables are
// independent, so a replaced entry changes only the table it was written to. On some platforms a
// looked-up address holds only for the context it was asked from, as with wglGetProcAddress, so
// the later entry points must be resolved again after a new context is made.
struct SGLFunctions {
// A row such as X(Clear, void, (GLbitfield mask)) turns into the member void(*Clear)(GLbitfield
// mask) = nullptr, and callers write gl.Clear(mask). The parameter list has its own brackets in
// the row, which keep its commas from splitting it into several macro arguments: X(BindTexture,
// void, (GLenum target, GLuint texture)) still passes three. The names leave out the gl prefix,
// which System puts back when it forms &glClear.
#define QV_GL_CORE_MEMBER(name, ret, params) ret(*name) params = nullptr;
    // One row in the core list gives both the member and its assignment in System, so the two
    // cannot drift apart. The row's signature must match the one in gl.h, or the assignment does
    // not compile. The function must also be exported by the library the program links with,
    // because System takes its address directly; a function that only the context can supply
    // belongs in the other list.
    QV_GL_CORE_FUNCTIONS(QV_GL_CORE_MEMBER)
#undef QV_GL_CORE_MEMBER
    // gluBuild2DMipmaps.
    GLint (*Build2DMipmaps)(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* data) = nullptr;
// A row of this list needs only a name and a pointer type, because glext.h already declares the
// whole signature under that type: X(BindBufferARB, PFNGLBINDBUFFERARBPROC) turns into
// PFNGLBINDBUFFERARBPROC BindBufferARB = nullptr. Resolve casts the looked-up address to whatever
// type the row gives, so the compiler cannot notice a row that pairs a name with the wrong type.
#define QV_GL_EXTENSION_MEMBER(name, type) type name = nullptr;
    // A new row here gets its member and is reset by ClearExtensions, but it stays null until
    // Resolve also names it in one of its groups, because Resolve does not walk this list. Null is
    // a meaningful state and not only a starting value: the OpenGL driver offers compressed
    // texture formats only while CompressedTexImage2DARB is set.
    QV_GL_EXTENSION_FUNCTIONS(QV_GL_EXTENSION_MEMBER)
#undef QV_GL_EXTENSION_MEMBER

    // The system's OpenGL 1.1 and GLU functions; the later entry points stay null.
    static SGLFunctions System();
    // Resolves the later entry points of one group by their names with the given resolver: the three of the
    // multi-texture and secondary-colour group always, the others per extension group.
    enum EGroup { GROUP_BASE, GROUP_COMPRESSION, GROUP_FRAMEBUFFER, GROUP_DRAW_RANGE, GROUP_PROGRAM, GROUP_BUFFER };
    // Writes the members of one group and leaves the other groups as they are; with a null
    // resolver it changes nothing. The caller decides whether a group applies: the driver asks for
    // GROUP_BASE without a condition and for the others only when the extension string names the
    // matching extension. That test matters because some lookups, glXGetProcAddress among them,
    // may return an address even for a function the driver lacks, so a non-null entry alone does
    // not prove support. The resolver is a plain function pointer, so a lambda passed here must
    // capture nothing.
    void Resolve(EGroup group, void* (*resolver)(const char* name));
    // Forgets every later entry point.
    void ClearExtensions();
};

// A string of glGetString; a driver that answers null reads as "".
const char* GLString(const SGLFunctions& gl, GLenum name);

}  // namespace Engine::Graphics
