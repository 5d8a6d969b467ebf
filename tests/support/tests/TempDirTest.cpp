/*
 * Checks a temporary folder's life from creation to removal, and that two alive together do not
 * collide.
 */
#include "tests/support/TempDir.h"

#include <filesystem>

#include <gtest/gtest.h>

using TestSupport::CTempDir;

TEST(TempDir, WritesReadsAndRemovesEverything) {
    std::string path;
    {
        // The inner scope runs the destructor before the last check, so the path is copied out
        // first.
        CTempDir dir;
        path = dir.Path();
        dir.Write("a/b/c.txt", "hello");
        EXPECT_TRUE(dir.Exists("a/b/c.txt"));
        EXPECT_EQ(dir.Read("a/b/c.txt"), "hello");
        EXPECT_EQ(dir.Read("missing"), "");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempDir, TwoFoldersDiffer) {
    CTempDir a, b;
    EXPECT_NE(a.Path(), b.Path());
}
