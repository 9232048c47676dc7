#pragma once

// For programs that include the X headers (their macros clash with the framework's names: such
// a file is compiled outside the unity batches).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

// The first window below parent whose title starts with prefix, 0 when there is none. Depth
// first: a window manager puts each program's window inside a frame of its own.
inline Window findWindowTitled (Display* display, Window parent, const char* prefix)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &up, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // The title as set, whatever its encoding (the framework's is UTF-8, which XFetchName
        // does not read; it starts with plain ASCII).
        XTextProperty name {};
        if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            if (std::strncmp (reinterpret_cast<const char*> (name.value), prefix, std::strlen (prefix)) == 0)
                found = children[i];
            XFree (name.value);
        }

        if (found == 0)
            found = findWindowTitled (display, children[i], prefix);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
