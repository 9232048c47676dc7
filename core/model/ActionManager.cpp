/*
 * Records edits that are already applied, as owned actions in a vector with a cursor marking the
 * first undone one. Undo moves the cursor back and undoes that action; redo redoes the action at
 * the cursor and moves forward. Performing a new action first discards everything from the cursor
 * on, so the redo history is lost. ActionGroup replays its members in order and undoes them in
 * reverse.
 */
#include "core/model/ActionManager.h"

void ActionGroup::addAction (Action* action)
{
    addAction (std::unique_ptr<Action> (action));
}

void ActionGroup::addAction (std::unique_ptr<Action> action)
{
    // A null action is ignored rather than stored.
    if (action != nullptr)
        actions.push_back (std::move (action));
}

void ActionGroup::undo()
{
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        (*it)->undo();
}

void ActionGroup::redo()
{
    for (auto& action : actions)
        action->redo();
}

void ActionManager::perform (Action* action)
{
    perform (std::unique_ptr<Action> (action));
}

void ActionManager::perform (std::unique_ptr<Action> action)
{
    if (action == nullptr)
        return;

    // Erasing from the cursor drops the undone actions, so redo is no longer possible after a new
    // edit.
    actions.erase (actions.begin() + (std::ptrdiff_t) cursor, actions.end());
    actions.push_back (std::move (action));
    cursor = actions.size();
}

void ActionManager::undo()
{
    if (cursor == 0)
        return;

    --cursor;
    actions[cursor]->undo();
}

void ActionManager::redo()
{
    if (cursor >= actions.size())
        return;

    actions[cursor]->redo();
    ++cursor;
}

void ActionManager::clear()
{
    actions.clear();
    cursor = 0;
}
