#include <gtest/gtest.h>

#include <string>

#include "host/page/PageDiagnostics.h"

TEST(PageDiagnostics, RecordsOnlyTheChannelsAskedFor)
{
    PageDiagnostics diagnostics;
    diagnostics.record({"events"});
    EXPECT_TRUE(diagnostics.writeLine("events", "a"));
    EXPECT_FALSE(diagnostics.writeLine("errors", "b"));
    EXPECT_EQ(diagnostics.written("errors"), 0u);
    EXPECT_EQ(diagnostics.report("events", ""), "a\n");
}

// A page served for hours writes without end: the oldest lines go, while
// line numbers keep counting every line, so a reader that asks from the
// number it reached gets exactly the lines it has not seen.
TEST(PageDiagnostics, KeepsTheLatestLinesAndCountsEveryLine)
{
    PageDiagnostics diagnostics;
    diagnostics.record({"events"});
    const std::size_t total = PageDiagnostics::kKeptLines + 3;
    for (std::size_t i = 0; i < total; ++i) diagnostics.writeLine("events", std::to_string(i));

    EXPECT_EQ(diagnostics.written("events"), total);
    const auto kept = diagnostics.linesFrom("events");
    ASSERT_EQ(kept.size(), PageDiagnostics::kKeptLines);
    EXPECT_EQ(kept.front(), "3");
    EXPECT_EQ(kept.back(), std::to_string(total - 1));

    const auto last = diagnostics.linesFrom("events", total - 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last.front(), std::to_string(total - 1));
    EXPECT_TRUE(diagnostics.linesFrom("events", total).empty());
    EXPECT_EQ(diagnostics.report("events", "").rfind("(3 earlier lines not kept)\n3\n", 0), 0u);
}
