// The loops that run at one time, and one loop's run on them.  The main
// screen's loop is at the bottom; each dialog's loop runs above the one it
// was opened from, which waits until it ends.  Whoever runs the bottom loop
// owns the stack and hands it to what opens dialogs: what lies under a
// dialog is the loops below it, and only they know how to draw it.
#pragma once

#include "toolkit/loop_pass.h"

#include <cstddef>
#include <vector>

class LoopStack {
public:
    LoopStack() = default;
    LoopStack(const LoopStack&) = delete;
    LoopStack& operator=(const LoopStack&) = delete;

    // How many loops run.
    std::size_t depth() const { return loops.size(); }
    // Draws what the innermost loop has flagged; nothing while none runs.
    void refreshInnermost() const;
    // Lays out and paints whole the loops below `depth`, the bottom one first.
    void redrawBelow(std::size_t depth) const;

private:
    friend class ModalSession;
    std::vector<const LoopSteps*> loops;  // the bottom loop first
};

// One loop on a stack, from the session's start to its end; sessions nest.
// Opening, it draws what the loop it opens over has flagged: a pass that
// finds keys waiting applies them without drawing, and a dialog one of
// them opened shows over the screen as those keys left it.  `steps` must
// outlive the session; its steps may be set after the session is made.
class ModalSession {
public:
    ModalSession(LoopStack& stack, const LoopSteps& steps);
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

    // Runs passes until one ends the loop.
    void run();
    // Lays out and paints what lies under this loop: after the screen
    // changed size, before the loop draws itself over it again.
    void paintUnderneath() const;

private:
    LoopStack& stack;
    const LoopSteps& steps;
    std::size_t below;  // the loops under this one
};
