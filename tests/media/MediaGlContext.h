#pragma once

// A hidden 2.1 window whose GL context stays current for the rest of the
// test program; GL tests skip when no display is available.
bool ensureMediaGlContext(int width, int height);
