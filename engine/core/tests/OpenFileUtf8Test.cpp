/*
 * Tests that a file can be opened by a UTF-8 path and that unusable paths give a null pointer.
 */
#include "engine/core/OpenFileUtf8.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using TestSupport::CTempDir;

TEST(OpenFileUtf8, OpensUtf8PathsAndIgnoresTheTextFlag)
{
    CTempDir dir;
    std::string path = dir.File("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC.cfg");
    FILE* file = Engine::OpenFileUtf8(path.c_str(), "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("x\n", file);
    std::fclose(file);
    // The t in the mode has no effect: the line end stays a single byte on every platform.
    EXPECT_EQ(dir.Read("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC.cfg"), "x\n");
    EXPECT_EQ(Engine::OpenFileUtf8(dir.File("absent").c_str(), "rb"), nullptr);
    EXPECT_EQ(Engine::OpenFileUtf8(nullptr, "rb"), nullptr);
    EXPECT_EQ(Engine::OpenFileUtf8("", "rb"), nullptr);
}
