/*
 * Fills and empties the table of OpenGL entry points that the driver calls through. A table starts
 * from System, which takes the addresses of the linked functions. Once a context is current, the
 * later entry points are cleared and then looked up by name, one group at a time. The header's
 * lists drive System and ClearExtensions, while Resolve names its functions one by one.
 */
#include "engine/graphics/opengl/GLFunctions.h"

#include <GL/glu.h>

#include <cstring>

namespace Engine::Graphics {

SGLFunctions SGLFunctions::System() {
    SGLFunctions gl;
#define QV_GL_CORE_ASSIGN(name, ret, params) gl.name = &gl##name;
    // The row for Clear expands to gl.Clear = &glClear; so a row added to the core list is filled
    // here without further change. Build2DMipmaps is not in that list and needs its own line.
    QV_GL_CORE_FUNCTIONS(QV_GL_CORE_ASSIGN)
#undef QV_GL_CORE_ASSIGN
    gl.Build2DMipmaps = &gluBuild2DMipmaps;
    return gl;
}

void SGLFunctions::Resolve(EGroup group, void* (*resolver)(const char* name)) {
    if (!resolver)
        return;
// QV_GL_RESOLVE(BindBufferARB) looks up "glBindBufferARB" and casts the address to the member's
// own type. The answer is stored unchecked, so a null from the resolver becomes a null entry.
#define QV_GL_RESOLVE(name) name = reinterpret_cast<decltype(name)>(resolver("gl" #name))
    switch (group) {
    case GROUP_BASE:
        QV_GL_RESOLVE(ActiveTextureARB);
        QV_GL_RESOLVE(ClientActiveTextureARB);
        QV_GL_RESOLVE(SecondaryColorPointerEXT);
        break;
    case GROUP_COMPRESSION:
        QV_GL_RESOLVE(CompressedTexImage2DARB);
        QV_GL_RESOLVE(CompressedTexSubImage2DARB);
        break;
    case GROUP_FRAMEBUFFER:
        QV_GL_RESOLVE(IsRenderbufferEXT);
        QV_GL_RESOLVE(BindRenderbufferEXT);
        QV_GL_RESOLVE(DeleteRenderbuffersEXT);
        QV_GL_RESOLVE(GenRenderbuffersEXT);
        QV_GL_RESOLVE(RenderbufferStorageEXT);
        QV_GL_RESOLVE(GetRenderbufferParameterivEXT);
        QV_GL_RESOLVE(IsFramebufferEXT);
        QV_GL_RESOLVE(BindFramebufferEXT);
        QV_GL_RESOLVE(DeleteFramebuffersEXT);
        QV_GL_RESOLVE(GenFramebuffersEXT);
        QV_GL_RESOLVE(CheckFramebufferStatusEXT);
        QV_GL_RESOLVE(FramebufferTexture1DEXT);
        QV_GL_RESOLVE(FramebufferTexture2DEXT);
        QV_GL_RESOLVE(FramebufferTexture3DEXT);
        QV_GL_RESOLVE(FramebufferRenderbufferEXT);
        QV_GL_RESOLVE(GetFramebufferAttachmentParameterivEXT);
        break;
    case GROUP_DRAW_RANGE:
        QV_GL_RESOLVE(DrawRangeElementsEXT);
        break;
    case GROUP_PROGRAM:
        QV_GL_RESOLVE(CreateProgramObjectARB);
        QV_GL_RESOLVE(LinkProgramARB);
        QV_GL_RESOLVE(AttachObjectARB);
        QV_GL_RESOLVE(UseProgramObjectARB);
        QV_GL_RESOLVE(ShaderSourceARB);
        QV_GL_RESOLVE(CompileShaderARB);
        QV_GL_RESOLVE(CreateShaderObjectARB);
        QV_GL_RESOLVE(DetachObjectARB);
        QV_GL_RESOLVE(DeleteObjectARB);
        QV_GL_RESOLVE(GetObjectParameterivARB);
        QV_GL_RESOLVE(GetInfoLogARB);
        break;
    case GROUP_BUFFER:
        QV_GL_RESOLVE(GenBuffersARB);
        QV_GL_RESOLVE(BindBufferARB);
        QV_GL_RESOLVE(BufferDataARB);
        QV_GL_RESOLVE(BufferSubDataARB);
        QV_GL_RESOLVE(DeleteBuffersARB);
        QV_GL_RESOLVE(MapBufferARB);
        QV_GL_RESOLVE(UnmapBufferARB);
        break;
    }
#undef QV_GL_RESOLVE
}

void SGLFunctions::ClearExtensions() {
#define QV_GL_CLEAR(name, type) name = nullptr;
    QV_GL_EXTENSION_FUNCTIONS(QV_GL_CLEAR)
#undef QV_GL_CLEAR
}

const char* GLString(const SGLFunctions& gl, GLenum name) {
    // The text belongs to OpenGL and must not be freed. A table without GetString also reads as
    // "".
    const GLubyte* p = gl.GetString ? gl.GetString(name) : nullptr;
    return p ? reinterpret_cast<const char*>(p) : "";
}

}  // namespace Engine::Graphics
