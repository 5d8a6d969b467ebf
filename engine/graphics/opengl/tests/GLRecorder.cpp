/*
 * Swaps the entries of an OpenGL function table for wrappers that log each call's name and
 * arguments, so that tests can check what a driver sent. Install fills the shared arrays of names
 * and originals; a wrapper finds its own entry through its number, logs, then calls the original
 * or returns a zero value. Install comes first, as it also empties the log that Named and Names
 * search. The state is global, so one table is recorded at a time.
 */
#include "GLRecorder.h"

namespace GLTest {

namespace {

// Built from the same lists as the table, so each function has one number that indexes both arrays
// below.
enum EId : int {
#define QV_ID_CORE(name, ret, params) ID_##name,
    QV_GL_CORE_FUNCTIONS(QV_ID_CORE)
#undef QV_ID_CORE
    ID_Build2DMipmaps,
#define QV_ID_EXT(name, type) ID_##name,
    QV_GL_EXTENSION_FUNCTIONS(QV_ID_EXT)
#undef QV_ID_EXT
    ID_COUNT
};

void* g_originals[ID_COUNT] = {};
const char* g_names[ID_COUNT] = {};
bool g_bForward = false;
// Starts at 1 because OpenGL reserves 0 for "no object".
GLuint g_nNextName = 1;

template <class F>
struct SWrap;

template <class R, class... A>
struct SWrap<R (*)(A...)> {
    // The number is a template argument so that functions with equal signatures still get separate
    // wrappers; a plain function pointer could not carry it.
    template <int Id>
    static R Call(A... args) {
        // Logged before forwarding, so output arrays have not been filled yet at this point.
        CRecorder::Calls().push_back({g_names[Id], {CRecorder::Arg(args)...}});
        auto original = reinterpret_cast<R (*)(A...)>(g_originals[Id]);
        if (g_bForward && original)
            return original(args...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// Since C++17 noexcept is part of a function's type, so such pointers need their own match.
template <class R, class... A>
struct SWrap<R (*)(A...) noexcept> : SWrap<R (*)(A...)> {};

// Textures and framebuffers draw on one counter, so their names do not collide.
void FakeGenNames(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i)
        names[i] = g_nNextName++;
}

// The pointer is valid until the entry in Strings is changed or removed.
const GLubyte* FakeGetString(GLenum name) {
    auto it = CRecorder::Strings().find(name);
    if (it == CRecorder::Strings().end())
        return nullptr;
    return reinterpret_cast<const GLubyte*>(it->second.c_str());
}

}  // namespace

std::vector<SCall>& CRecorder::Calls() {
    static std::vector<SCall> calls;
    return calls;
}

std::map<GLenum, std::string>& CRecorder::Strings() {
    static std::map<GLenum, std::string> strings;
    return strings;
}

std::vector<SCall> CRecorder::Named(const std::string& name) {
    std::vector<SCall> out;
    for (const SCall& call : Calls())
        if (call.name == name)
            out.push_back(call);
    return out;
}

// Passing an earlier Calls().size() as start gives just the calls made since then.
std::vector<std::string> CRecorder::Names(size_t start) {
    std::vector<std::string> out;
    for (size_t i = start; i < Calls().size(); ++i)
        out.push_back(Calls()[i].name);
    return out;
}

// With bForward the table must hold unwrapped functions on entry: a wrapper stored as its own
// original would call itself.
void CRecorder::Install(Engine::Graphics::SGLFunctions& gl, bool bForward, bool bFakeExtensions) {
    g_bForward = bForward;
    g_nNextName = 1;
    Calls().clear();
    // The fakes go into the table first, so that the macros below pick them up as originals.
    if (!bForward) {
        g_originals[ID_GetString] = reinterpret_cast<void*>(&FakeGetString);
        gl.GetString = &FakeGetString;
        g_originals[ID_GenTextures] = reinterpret_cast<void*>(&FakeGenNames);
        gl.GenTextures = &FakeGenNames;
        g_originals[ID_GenFramebuffersEXT] = reinterpret_cast<void*>(&FakeGenNames);
        if (gl.GenFramebuffersEXT || bFakeExtensions)
            gl.GenFramebuffersEXT = &FakeGenNames;
    }
    // Without OpenGL the fakes above answer; the wrappers forward to them.
    const bool bForwardAll = bForward;
    g_bForward = true;
#define QV_WRAP_CORE(name, ret, params)                                                                             \
    g_names[ID_##name] = "gl" #name;                                                                                \
    g_originals[ID_##name] = (bForwardAll || ID_##name == ID_GetString || ID_##name == ID_GenTextures)             \
                                 ? reinterpret_cast<void*>(gl.name)                                                 \
                                 : nullptr;                                                                         \
    gl.name = &SWrap<decltype(gl.name)>::Call<ID_##name>;
    QV_GL_CORE_FUNCTIONS(QV_WRAP_CORE)
#undef QV_WRAP_CORE
    g_names[ID_Build2DMipmaps] = "gluBuild2DMipmaps";
    g_originals[ID_Build2DMipmaps] = bForwardAll ? reinterpret_cast<void*>(gl.Build2DMipmaps) : nullptr;
    gl.Build2DMipmaps = &SWrap<decltype(gl.Build2DMipmaps)>::Call<ID_Build2DMipmaps>;
#define QV_WRAP_EXT(name, type)                                                                                     \
    g_names[ID_##name] = "gl" #name;                                                                                \
    if (gl.name || bFakeExtensions) {                                                                               \
        g_originals[ID_##name] = (bForwardAll || ID_##name == ID_GenFramebuffersEXT)                                \
                                     ? reinterpret_cast<void*>(gl.name)                                             \
                                     : nullptr;                                                                     \
        gl.name = &SWrap<decltype(gl.name)>::Call<ID_##name>;                                                       \
    }
    // An extension that is null and not faked stays null, so code that tests the pointer takes its
    // path without it.
    QV_GL_EXTENSION_FUNCTIONS(QV_WRAP_EXT)
#undef QV_WRAP_EXT
}

}  // namespace GLTest
