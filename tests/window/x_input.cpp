#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qrn_test::x {
namespace {

Display* display()
{
    static Display* const d = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened == nullptr) {
            std::fprintf(stderr, "x_input: no X display (run under xvfb-run)\n");
            std::abort();
        }
        return opened;
    }();
    return d;
}

unsigned int codeOf(const char* name)
{
    const KeySym sym = XStringToKeysym(name);
    return XKeysymToKeycode(display(), sym);
}

int ignore(Display*, XErrorEvent*) { return 0; }

}  // namespace

void tolerateErrors() { XSetErrorHandler(ignore); }

void chord(std::initializer_list<const char*> keys)
{
    std::vector<unsigned int> codes;
    for (const char* name : keys) codes.push_back(codeOf(name));
    for (const auto code : codes) XTestFakeKeyEvent(display(), code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display(), *it, False, CurrentTime);
    XSync(display(), False);
}

void type(const char* letters)
{
    for (const char* c = letters; *c != '\0'; ++c) {
        const char name[2] = {*c, '\0'};
        chord({name});
    }
}

void moveTo(int x, int y)
{
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    XSync(display(), False);
}

void click(int x, int y)
{
    moveTo(x, y);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XSync(display(), False);
}

}  // namespace qrn_test::x
