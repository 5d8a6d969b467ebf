#include "engine/core/Exception.h"

#include <gtest/gtest.h>

TEST(Exception, FormatsItsMessageAndSharesItOnCopy)
{
    try {
        throw Engine::CException("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", "a.png");
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'a.png'");
        Engine::CException copy(e);
        EXPECT_EQ(copy.GetMessage().CStr(), e.GetMessage().CStr());
    }
}
