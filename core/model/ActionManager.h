#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// One undoable edit. The caller applies the edit, then hands the finished action to the
// ActionManager, which only records it.
class Action
{
public:
    virtual ~Action() = default;
    virtual void undo() = 0;
    virtual void redo() = 0;
};

// Several actions recorded as one step: redo first to last, undo last to first.
class ActionGroup : public Action
{
public:
    ActionGroup() = default;

    void addAction (Action* action);
    void addAction (std::unique_ptr<Action> action);

    int size() const noexcept { return (int) actions.size(); }
    bool isEmpty() const noexcept { return actions.empty(); }

    void undo() override;
    void redo() override;

private:
    std::vector<std::unique_ptr<Action>> actions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActionGroup)
};

// The undo history: actions oldest first and a cursor at the first undone one.
class ActionManager
{
public:
    ActionManager() = default;

    // Records an action whose change is already applied; drops every undone action.
    void perform (Action* action);
    void perform (std::unique_ptr<Action> action);

    void undo();
    void redo();
    void clear();

    bool canUndo() const noexcept { return cursor > 0; }
    bool canRedo() const noexcept { return cursor < actions.size(); }
    int getNumActions() const noexcept { return (int) actions.size(); }
    int getCursor() const noexcept { return (int) cursor; }

private:
    std::vector<std::unique_ptr<Action>> actions;
    size_t cursor = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActionManager)
};
