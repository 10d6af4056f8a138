/*
 * Tests two small helpers: a clamp that accepts its bounds in either order, and a search through
 * the program's arguments that returns the text after a prefix.
 */
#include <gtest/gtest.h>

#include "base/CommandLineValue.h"
#include "base/ExtMath.h"

using namespace grovanta;

TEST(ClampOrdered, EitherBoundOrder)
{
    EXPECT_EQ(ClampOrdered(-5, 0, 1e6L), 0);
    EXPECT_EQ(ClampOrdered(-5, 1e6L, 0), 0);
    EXPECT_EQ(ClampOrdered(2e6L, 0, 1e6L), 1e6L);
    EXPECT_EQ(ClampOrdered(2e6L, 1e6L, 0), 1e6L);
    EXPECT_EQ(ClampOrdered(3.5L, 1e6L, 0), 3.5L);
    EXPECT_EQ(ClampOrdered(7, 4, 4), 4);
}

TEST(GetCommandLineValue, ArgumentCases)
{
    struct Case {
        std::vector<std::string> args; // args[0] is the program
        std::string prefix;
        // With caseSensitive false the value also comes back in upper case: "Mm=tRuE" gives
        // "TRUE", not "tRuE".
        bool caseSensitive;
        // An empty text stands both for no match and for a prefix with nothing after it, so a
        // caller cannot tell the two apart.
        std::string expect;
    } cases[] = {
        {{"prog"}, "mm=", true, ""},
        {{"prog", "mm=TRUE"}, "mm=", true, "TRUE"},
        {{"prog", "MM=TRUE"}, "mm=", true, ""},
        {{"prog", "mm=true"}, "mm=", true, "true"},
        {{"prog", "/mm=TRUE"}, "mm=", true, "TRUE"},
        {{"prog", "xmm=TRUE"}, "mm=", true, "TRUE"},
        {{"prog", "mm=TRUE1"}, "mm=", true, "TRUE1"},
        {{"prog", "mm=TRUE "}, "mm=", true, "TRUE "},
        {{"prog", "mm=FALSE", "mm=TRUE"}, "mm=", true, "FALSE"},
        {{"prog", "mm="}, "mm=", true, ""},
        {{"prog", "mm=mm=TRUE"}, "mm=", true, "mm=TRUE"},
        {{"prog", "Mm=tRuE"}, "mm=", false, "TRUE"},
        {{"prog", "other", "MM=x"}, "mM=", false, "X"},
        {{"mm=TRUE"}, "mm=", true, ""},          // the program itself is never examined
        {{"prog", "mm=TRUE"}, "", true, ""},     // empty prefix
        {{"prog", "a=1=2"}, "=", true, "1=2"},   // first occurrence
        {{"prog", "ä=x"}, "Ä=", false, ""},      // only a to z change case
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCommandLineValue(c.args, c.prefix, c.caseSensitive), c.expect)
            << c.prefix << " in " << (c.args.size() > 1 ? c.args[1] : "");
}

TEST(GetCommandLineValue, LongPrefixIsCutToFifty)
{
    // The argument lacks "qqq", so it matches only if the 53 character prefix is cut to its first
    // 50. The value must then start after 50 characters, which leaves "value".
    const std::string p50(50, 'p');
    EXPECT_EQ(GetCommandLineValue({"prog", p50 + "value"}, p50 + "qqq", true), "value");
}
