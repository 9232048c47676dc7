#pragma once

#include <cstddef>
#include <vector>

// A list of listeners (not owned) that may change while it is being called: a listener may
// remove itself or others, or add new ones, from inside its call. Every listener still in the
// list is called once, in list order; listeners appended during a walk are called in the same
// walk. Nested walks (a listener that makes the list be told again) are safe too.
template <typename ListenerType>
class ListenerList
{
public:
    // Appends; the same listener twice is called twice.
    void add (ListenerType* listener) { listeners.push_back (listener); }

    // Removes every occurrence. Walks in progress go on with the entry after the one they
    // called last.
    void remove (ListenerType* listener)
    {
        for (auto i = (std::ptrdiff_t) listeners.size(); --i >= 0;)
        {
            if (listeners[(size_t) i] != listener)
                continue;

            listeners.erase (listeners.begin() + i);

            for (auto* walk = activeWalks; walk != nullptr; walk = walk->outer)
                if (i <= walk->index)
                    --walk->index;
        }
    }

    // Empties the list without calling anybody.
    void clear() noexcept { listeners.clear(); }

    int size() const noexcept { return (int) listeners.size(); }

    template <typename Callback>
    void call (Callback&& callback)
    {
        const WalkScope scope (*this);
        auto& walk = scope.walk;

        for (; walk.index < (std::ptrdiff_t) listeners.size(); ++walk.index)
            callback (*listeners[(size_t) walk.index]);
    }

private:
    struct Walk
    {
        std::ptrdiff_t index;
        Walk* outer;
    };

    // Registers a walk for its lifetime, also when a listener throws.
    struct WalkScope
    {
        explicit WalkScope (ListenerList& l) : list (l), walk { 0, l.activeWalks } { list.activeWalks = &walk; }
        ~WalkScope() { list.activeWalks = walk.outer; }

        ListenerList& list;
        mutable Walk walk;
    };

    std::vector<ListenerType*> listeners;
    Walk* activeWalks = nullptr;
};
