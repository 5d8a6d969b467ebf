/*
 * Replays the added files in order into a fresh tool writer on each call, so one builder can write
 * repeatedly.
 */
#include "tests/support/PakWriter.h"

#include "tools/pak/PakWriter.h"

#include <gtest/gtest.h>

namespace TestSupport {

bool CTestPakWriter::Write(const std::string& path) const
{
    Tools::CPakWriter writer;
    writer.SetScramble(m_scramble);
    for (const auto& [name, content] : m_files)
        writer.AddData(name, content);
    std::string error;
    const bool ok = writer.Write(path, error);
    // Non-fatal, so the test runs on and callers still get the result.
    EXPECT_TRUE(ok) << "test archive '" << path << "' refused: " << error;
    return ok;
}

}  // namespace TestSupport
