#include "toolkit/modal_session.h"

#include <algorithm>

void LoopStack::refreshInnermost() const {
    if (!loops.empty() && loops.back()->refresh) loops.back()->refresh();
}

void LoopStack::redrawBelow(std::size_t depth) const {
    const std::size_t count = std::min(depth, loops.size());
    for (std::size_t i = 0; i < count; ++i)
        if (loops[i]->redraw) loops[i]->redraw();
}

ModalSession::ModalSession(LoopStack& stack, const LoopSteps& steps)
    : stack(stack), steps(steps), below(stack.depth()) {
    stack.refreshInnermost();
    stack.loops.push_back(&steps);
}

ModalSession::~ModalSession() {
    // Sessions nest, so this one is the innermost; a stack left otherwise
    // loses exactly this loop all the same.
    auto& loops = stack.loops;
    const auto at = std::find(loops.rbegin(), loops.rend(), &steps);
    if (at != loops.rend()) loops.erase(std::next(at).base());
}

void ModalSession::run() {
    LoopState state;
    while (runLoopPass(state, steps)) {
    }
}

void ModalSession::paintUnderneath() const { stack.redrawBelow(below); }
