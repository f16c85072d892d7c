/*
 * Bytes read from the terminal gather in one buffer and are decoded from its front into queues
 * that the take methods drain. Feeding decodes at once but leaves an unfinished sequence waiting;
 * after the delay, expire() decodes what is left as final. The caller has to call it once
 * deadline() has passed.
 */
#include "toolkit/terminal/terminal_input.h"

#include "toolkit/terminal/key_decoder.h"

TerminalInput::TerminalInput(bool utf8, std::vector<DescribedKey> described)
    : utf8(utf8), described(keysReadOtherwise(std::move(described))) {}

void TerminalInput::feed(std::string_view bytes, double now) {
    if (bytes.empty()) return;
    pending.append(bytes);
    lastByteTime = now;
    decodePending(false);
}

void TerminalInput::expire(double now) {
    // Each feed restarts the delay: with the last bytes at 5.0 s, they settle from 5.1 s on.
    if (!pending.empty() && now >= lastByteTime + ESC_DELAY) decodePending(true);
}

double TerminalInput::deadline() const { return pending.empty() ? -1.0 : lastByteTime + ESC_DELAY; }

std::string TerminalInput::takeKey() {
    if (keys.empty()) return std::string();
    std::string key = std::move(keys.front());
    keys.pop_front();
    return key;
}

bool TerminalInput::takeSuspend() {
    if (suspends == 0) return false;
    --suspends;
    return true;
}

int TerminalInput::takeModeReport(int mode) {
    int value = -1;
    // Goes through the whole list, so the latest answer wins: 2 and then 1 for `mode` gives 1.
    for (auto it = modeReports.begin(); it != modeReports.end();) {
        if (it->first != mode) {
            ++it;
            continue;
        }
        value = it->second;
        it = modeReports.erase(it);
    }
    return value;
}

void TerminalInput::decodePending(bool atEnd) {
    std::size_t used = 0;
    while (used < pending.size()) {
        const DecodedInput input = decodeInput(std::string_view(pending).substr(used), utf8, atEnd, described);
        if (input.status == DecodeStatus::PARTIAL) break;
        used += input.length > 0 ? input.length : 1;  // every pass takes a byte
        if (input.status == DecodeStatus::NO_MATCH) continue;
        switch (input.kind) {
        case InputKind::KEY:
            // When the queue is full the new key is lost, but its bytes are still used up.
            if (keys.size() < MAX_QUEUED_KEYS) keys.push_back(input.key);
            break;
        case InputKind::MOUSE: mouse.apply(input.mouse); break;
        case InputKind::SUSPEND: ++suspends; break;
        case InputKind::MODE_REPORT:
            // Kept only while small: no terminal answers unasked.
            if (modeReports.size() < 16) modeReports.emplace_back(input.reportMode, input.reportValue);
            break;
        case InputKind::NOTHING: break;
        }
    }
    // A partial sequence at the end stays for the next call.
    pending.erase(0, used);
}
