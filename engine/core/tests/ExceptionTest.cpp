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

// A reader's failure carries the file it was reading beside its own message: the innermost reader names it, and a
// message that names the file already is not given it twice.
TEST(Exception, AReadersFailureReportsTheFileItWasReading)
{
    struct SCase {
        const char* message;
        const char* report;
    } const cases[] = {
        {"Archive serialization error: Cannot read 4 bytes, 2 readed",
         "Archive serialization error: Cannot read 4 bytes, 2 readed (file 'place/a.place')"},
        {"Unable to open .place file 'place/a.place'", "Unable to open .place file 'place/a.place'"},
        {"", "Invalid or corrupted file 'place/a.place'"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Engine::ReadNamingFile(Engine::CString("place/a.place"), [&] {
                Engine::ReadNamingFile(Engine::CString(""), [&] { throw Engine::CException("%s", c.message); });
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), c.message);
            EXPECT_STREQ(e.GetReport().CStr(), c.report);
        }
    }
    try {
        Engine::ReadNamingFile(Engine::CString("place/a.place"), [] {
            Engine::ReadNamingFile(Engine::CString("spr/b.spr"), [] { throw Engine::CException("Bad page"); });
        });
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetReport().CStr(), "Bad page (file 'spr/b.spr')");
    }
    EXPECT_EQ(Engine::ReadNamingFile(Engine::CString("a"), [] { return 7; }), 7);
    // Memory running out while a file is read is said as such, with the file.
    try {
        Engine::ReadNamingFile(Engine::CString("spr/c.spr"), [] { throw std::bad_alloc(); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetReport().CStr(), "Out of memory (file 'spr/c.spr')");
    }
    EXPECT_STREQ(Engine::CException("plain").GetReport().CStr(), "plain");
}

// Names read from a damaged file reached the box and the log as raw bytes. The report writes every byte that is no
// text as \xNN; text in any script stays as it is.
TEST(Exception, TheReportEscapesBytesThatAreNoText)
{
    struct SCase {
        const char* message;
        const char* file;
        const char* report;
    } const cases[] = {
        {"Can't find object 'stand_mi\x90ror'", "", "Can't find object 'stand_mi\\x90ror'"},
        {"name \x01\x7F end", "", "name \\x01\\x7F end"},
        {"tab\there\r\nline", "", "tab\there\r\nline"},
        {"Can't find string 'Gr\xC3\xBC\xC3\x9F \xE6\x96\x87'", "",
         "Can't find string 'Gr\xC3\xBC\xC3\x9F \xE6\x96\x87'"},
        // A sequence cut short, an overlong form and a surrogate are no text.
        {"cut \xE6\x96", "", "cut \\xE6\\x96"},
        {"overlong \xC0\xAF", "", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "", "surrogate \\xED\\xA0\\x80"},
        {"Bad page", "logic/b\xFF.logic", "Bad page (file 'logic/b\\xFF.logic')"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.report);
        Engine::CException error("%s", c.message);
        error.NameFile(c.file);
        EXPECT_STREQ(error.GetReport().CStr(), c.report);
        EXPECT_STREQ(error.GetMessage().CStr(), c.message);
    }
}
