// The heap trim, in a file of its own: only allowReleasingFreeMemory refers to it, and only the
// standalone program calls that, so a plug-in's library never links it.

#include "core/platform/Platform.h"

#include <atomic>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace PlatformHeap
{
extern std::atomic<void (*)() noexcept> release;
}

namespace
{
void trimHeap() noexcept
{
   #if defined(__GLIBC__)
    ::malloc_trim (0);
   #endif
}
}

void Platform::allowReleasingFreeMemory() noexcept
{
    PlatformHeap::release = trimHeap;
}
