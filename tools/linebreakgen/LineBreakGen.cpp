// Writes the text renderer's line-break class table: one byte per UTF-16 code unit, read from the Unicode
// character database's LineBreak.txt. The layout's pair table knows only the classes of an older edition of the
// data, so newer classes are folded into the ones that behave alike, and a few code units get the class the layout
// was tuned for. Usage: linebreakgen <LineBreak.txt> <output.cpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The class numbers the layout stores; the first 27 index its pair table.
enum : uint8_t {
    OP, CL, CP, QU, GL, NS, EX, SY, IS, PR, PO, NU, AL, ID, IN, HY, BA, BB, B2, ZW, CM, WJ, H2, H3, JL, JV, JT,
    XX, AI, NL, BK, SP, SA, LF, CR, CB
};

const std::map<std::string, uint8_t>& ClassNames()
{
    static const std::map<std::string, uint8_t> names = {
        {"OP", OP}, {"CL", CL}, {"CP", CP}, {"QU", QU}, {"GL", GL}, {"NS", NS}, {"EX", EX}, {"SY", SY},
        {"IS", IS}, {"PR", PR}, {"PO", PO}, {"NU", NU}, {"AL", AL}, {"ID", ID}, {"IN", IN}, {"HY", HY},
        {"BA", BA}, {"BB", BB}, {"B2", B2}, {"ZW", ZW}, {"CM", CM}, {"WJ", WJ}, {"H2", H2}, {"H3", H3},
        {"JL", JL}, {"JV", JV}, {"JT", JT}, {"XX", XX}, {"AI", AI}, {"NL", NL}, {"BK", BK}, {"SP", SP},
        {"SA", SA}, {"LF", LF}, {"CR", CR}, {"CB", CB},
        // Classes the older data did not have, as the classes they split from.
        {"HL", AL}, {"CJ", NS}, {"RI", AL}, {"EB", ID}, {"EM", ID}, {"ZWJ", CM},
    };
    return names;
}

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool ParseCodePoint(const std::string& s, uint32_t& value)
{
    if (s.empty() || s.size() > 6)
        return false;
    value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value <= 0x10FFFF;
}

void Fill(std::vector<uint8_t>& table, uint32_t first, uint32_t last, uint8_t value)
{
    for (uint32_t c = first; c <= last && c < table.size(); ++c)
        table[c] = value;
}

// The classes the layout relies on, whatever the edition of the data says.
void ApplyOverrides(std::vector<uint8_t>& table)
{
    for (size_t c = 0; c < table.size(); ++c) {
        // Dashes that forbid breaks between themselves, and the Hangul syllables, are broken like unknown text.
        if (table[c] == B2 || table[c] == H2 || table[c] == H3)
            table[c] = XX;
    }
    Fill(table, 0xD800, 0xDFFF, XX);
    Fill(table, 0xE000, 0xF8FF, XX);
    const std::pair<uint32_t, uint8_t> fixed[] = {
        {0x0020, SP}, {0x0009, BA}, {0x000A, LF}, {0x000D, CR}, {0x0085, NL}, {0x000B, BK}, {0x000C, BK},
        {0x2028, BK}, {0x2029, BK}, {0xFFFC, CB}, {0x200B, ZW}, {0x2060, WJ}, {0xFEFF, WJ}, {0x0029, CP},
        {0x005D, CP}, {0x00A0, GL}, {0x3000, ID}, {0x00A7, AI}, {0x00B7, AI}, {0x2016, AI},
    };
    for (const auto& [code, value] : fixed)
        table[code] = value;
}

bool Parse(std::istream& in, std::vector<uint8_t>& table, std::string& error)
{
    std::string line;
    int lineNumber = 0;
    int entries = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The "@missing" defaults live in comments and are ignored on purpose: code points without a line are XX.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        const size_t semi = line.find(';');
        if (semi == std::string::npos) {
            error = "line " + std::to_string(lineNumber) + ": no ';'";
            return false;
        }
        const std::string range = Trim(line.substr(0, semi));
        const std::string name = Trim(line.substr(semi + 1));
        uint32_t first = 0, last = 0;
        const size_t dots = range.find("..");
        const bool rangeOk = dots == std::string::npos
                                 ? ParseCodePoint(range, first) && ((last = first), true)
                                 : ParseCodePoint(range.substr(0, dots), first) &&
                                       ParseCodePoint(range.substr(dots + 2), last) && first <= last;
        if (!rangeOk) {
            error = "line " + std::to_string(lineNumber) + ": bad code point range '" + range + "'";
            return false;
        }
        const auto found = ClassNames().find(name);
        // Surrogates (SG) and classes newer than this table's list count as unknown.
        Fill(table, first, last, found == ClassNames().end() ? static_cast<uint8_t>(XX) : found->second);
        ++entries;
    }
    if (entries == 0) {
        error = "no entries";
        return false;
    }
    return true;
}

bool Write(const std::string& path, const std::vector<uint8_t>& table)
{
    std::ostringstream out;
    out << "// Generated by linebreakgen; do not edit.\n"
           "#include \"engine/graphics/LineBreak.h\"\n\n"
           "namespace Engine::Graphics {\n\n"
           "const uint8_t g_lineBreakClasses[65536] = {\n";
    for (size_t c = 0; c < table.size(); c += 32) {
        out << "   ";
        for (size_t i = c; i < c + 32; ++i)
            out << ' ' << static_cast<int>(table[i]) << ',';
        out << '\n';
    }
    out << "};\n\n}  // namespace Engine::Graphics\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: linebreakgen <LineBreak.txt> <output.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "linebreakgen: cannot open '" << argv[1] << "'\n";
        return 1;
    }
    std::vector<uint8_t> table(65536, XX);
    std::string error;
    if (!Parse(in, table, error)) {
        std::cerr << "linebreakgen: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    ApplyOverrides(table);
    if (!Write(argv[2], table)) {
        std::cerr << "linebreakgen: cannot write '" << argv[2] << "'\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
