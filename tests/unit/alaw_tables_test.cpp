#include "alaw/alaw_tables.h"

#include <gtest/gtest.h>

TEST(AlawTables, Placeholder)
{
    ASSERT_TRUE(build_alaw_tables());
}
