/*
 * Owns the counter and checks that the registrar ran exactly once.
 */
#include "tests/support/tests/LinkProbe.h"

#include <gtest/gtest.h>

// A constant initialiser, so the zero is in place before the registrar's increment.
int g_linkProbeRegistrations = 0;

TEST(Linking, StaticRegistrationsInProjectLibrariesAreKept) { EXPECT_EQ(g_linkProbeRegistrations, 1); }
