#pragma once
// Each registered scene class carries its registration function and its registrar; all registrations run from one
// file, in a fixed order, before the entry point.

namespace Engine::Reflection {
struct CRegistrar;
}

// Declares the class's Register (run once by a static initialiser; returns the registrar) and the registrar itself.
#define QV_SCENE_REGISTRATION                                   \
public:                                                         \
    static ::Engine::Reflection::CRegistrar& Register();        \
    static ::Engine::Reflection::CRegistrar s_registrar;
