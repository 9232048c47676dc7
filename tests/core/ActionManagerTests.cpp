/*
 * Tests ActionManager's undo and redo history with a Step action that writes "undo X" or "redo X"
 * into a shared journal and can count its own destruction. The tests cover undo and redo with an
 * empty history, a perform after an undo that cuts off the redo chain, clear after an undo, and
 * the order in which an ActionGroup's members run.
 */
#include "core/model/ActionManager.h"

#include <gtest/gtest.h>

namespace
{
// Records what it is asked to do in a shared journal.
struct Step : Action
{
    // The journal is held by reference, so it must outlive the Step. deleted may be null, and then
    // destruction is not counted.
    Step (std::vector<juce::String>& j, juce::String n, int* deleted = nullptr) : journal (j), name (std::move (n)), deletions (deleted) {}
    // Counting destructions lets a test see when the manager deletes an action it holds.
    ~Step() override { if (deletions != nullptr) ++*deletions; }
    void undo() override { journal.push_back ("undo " + name); }
    void redo() override { journal.push_back ("redo " + name); }

    std::vector<juce::String>& journal;
    juce::String name;
    int* deletions;
};
}

TEST (ActionManager, UndoAndRedoWithNothingToDoDoNothing)
{
    std::vector<juce::String> journal;
    ActionManager manager;
    manager.undo();
    manager.redo();

    manager.perform (new Step (journal, "A"));
    EXPECT_TRUE (journal.empty());        // perform only records
    // Right after a perform there is nothing newer to redo, so the journal stays empty.
    manager.redo();
    EXPECT_TRUE (journal.empty());
}

TEST (ActionManager, ANewEditAfterAnUndoEndsTheRedoChain)
{
    std::vector<juce::String> journal;
    int deletedB = 0;
    ActionManager manager;
    manager.perform (new Step (journal, "A"));
    manager.perform (new Step (journal, "B", &deletedB));
    manager.undo();
    manager.perform (new Step (journal, "C"));

    // B had been undone, so performing C discards it: B is deleted at once, and only A and C
    // remain.
    EXPECT_EQ (deletedB, 1);
    EXPECT_EQ (manager.getNumActions(), 2);
    // C is the newest action, so this redo does nothing. The undos then walk back C, then A, and
    // the third finds nothing left.
    manager.redo();
    manager.undo();
    manager.undo();
    manager.undo();
    EXPECT_EQ (journal, (std::vector<juce::String> { "undo B", "undo C", "undo A" }));
}

TEST (ActionManager, ClearAfterUndoLeavesNothingToRedo)
{
    std::vector<juce::String> journal;
    ActionManager manager;
    manager.perform (new Step (journal, "A"));
    manager.undo();
    manager.clear();
    manager.redo();
    // Only the undo made before clear is recorded; the redo after clear finds nothing.
    EXPECT_EQ (journal, std::vector<juce::String> { "undo A" });
    EXPECT_FALSE (manager.canUndo());
    EXPECT_FALSE (manager.canRedo());
}

TEST (ActionManager, GroupsUndoLastFirstAndRedoFirstFirst)
{
    std::vector<juce::String> journal;
    int deleted = 0;
    ActionManager manager;
    auto* group = new ActionGroup();
    group->addAction (new Step (journal, "first", &deleted));
    group->addAction (new Step (journal, "second", &deleted));
    manager.perform (group);

    manager.undo();
    manager.redo();
    EXPECT_EQ (journal, (std::vector<juce::String> { "undo second", "undo first", "redo first", "redo second" }));

    manager.clear();
    // Clearing the history deletes the group, and both of its steps with it.
    EXPECT_EQ (deleted, 2);
}
