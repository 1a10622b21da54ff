#pragma once

// A hidden 2.1 window whose GL context stays current for the whole test
// program; GL tests skip when no display is available.
bool ensureGlContext();

#define REQUIRE_GL()                                               \
    do {                                                           \
        if (!ensureGlContext()) GTEST_SKIP() << "no GL context";   \
    } while (0)
