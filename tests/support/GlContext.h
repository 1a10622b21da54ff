#pragma once

// The program's window, opened through its own window path, whose 2.1 GL
// context stays current for the whole test program; GL tests skip when no
// display is available. The first call decides the window's size.
bool ensureGlContext(int width = 320, int height = 240);

#define REQUIRE_GL()                                               \
    do {                                                           \
        if (!ensureGlContext()) GTEST_SKIP() << "no GL context";   \
    } while (0)
