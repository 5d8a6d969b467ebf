#pragma once
// A recorder over the OpenGL driver's table of entry points: every call through the table is kept with its
// arguments (pointers as their addresses), then passed on to the entry it replaced, or answered with zero when the
// recorder runs without OpenGL. Without OpenGL, texture and framebuffer names are handed out from 1 upwards and
// glGetString answers the strings a test gives.

#include "engine/graphics/opengl/GLFunctions.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace GLTest {

struct SCall {
    std::string name;
    std::vector<double> args;
};

class CRecorder {
public:
    // Wraps every entry of the table. bForward passes each call on to the entry it replaced; bFakeExtensions also
    // wraps the later entry points that are null, so the driver believes it has them.
    static void Install(Engine::Graphics::SGLFunctions& gl, bool bForward, bool bFakeExtensions);
    // Empties the record.
    static void Clear() { Calls().clear(); }
    static std::vector<SCall>& Calls();
    // The calls of that name, in order.
    static std::vector<SCall> Named(const std::string& name);
    // The names of the calls from index start on.
    static std::vector<std::string> Names(size_t start = 0);
    // The answers of glGetString without OpenGL, by its enumerant.
    static std::map<GLenum, std::string>& Strings();

    template <class T>
    static double Arg(T value) {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<double>(reinterpret_cast<uintptr_t>(value));
        else
            return static_cast<double>(value);
    }
};

}  // namespace GLTest
