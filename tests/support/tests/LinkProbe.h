#pragma once
// Defined by the test executable and counted up by a static initialiser in a library object file that nothing
// refers to: only whole-archive linking keeps that object file.
extern int g_linkProbeRegistrations;
