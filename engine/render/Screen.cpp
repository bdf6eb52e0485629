/*
 * Keeps the drawn size and the full-screen request in file-wide variables, without locking.
 */
#include "engine/render/Screen.h"

namespace engine {

namespace {
int g_width = Screen::k_defaultWidth;
int g_height = Screen::k_defaultHeight;
bool g_fullScreen = false;
}  // namespace

int Screen::width() { return g_width; }
bool Screen::fullScreen() { return g_fullScreen; }
void Screen::SetFullScreen(bool on) { g_fullScreen = on; }
int Screen::height() { return g_height; }

void Screen::SetSize(int width, int height) {
    g_width = width < 1 ? 1 : width;
    // Stays at one or more, so aspect() never divides by zero.
    g_height = height < 1 ? 1 : height;
}

}  // namespace engine
