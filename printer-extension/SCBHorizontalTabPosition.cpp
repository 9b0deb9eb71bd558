/*
 * Sends a list of tab stops as ESC 'D', the stops in ascending order, and a closing NUL.
 * appendTabStops does this for the line, ESC/POS and dot-impact forms, which differ only in how
 * many stops they allow. createValidPositions cleans the caller's list first; the graphic and
 * mobile forms append nothing.
 */
#include "printer-extension/SCBHorizontalTabPosition.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

#include <algorithm>
#include <set>

namespace {
void appendTabStops(platform::Bytes& commands, const std::vector<int64_t>& positions,
                    int32_t maxNumberOfPositions) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'D'});
    // An empty list leaves just ESC 'D' NUL.
    if (!positions.empty()) {
        const auto stops =
            SCBHorizontalTabPosition::createValidPositions(positions, maxNumberOfPositions);
        commands.insert(commands.end(), stops.begin(), stops.end());
    }
    // NUL marks the end of the list, which works because the stops are clamped to at least 1 and
    // so cannot contain a 0 themselves.
    commands.push_back(SCBControlCodeNUL);
}
} // namespace

void SCBHorizontalTabPosition::appendOnyx(platform::Bytes& commands,
                                          const std::vector<int64_t>& positions) {
    appendTabStops(commands, positions, MAX_NUMBER_OF_POSITIONS_ONYXLINE);
}

void SCBHorizontalTabPosition::appendOnyxGraphic(platform::Bytes&, const std::vector<int64_t>&) {}

void SCBHorizontalTabPosition::appendEscPos(platform::Bytes& commands,
                                            const std::vector<int64_t>& positions) {
    appendTabStops(commands, positions, MAX_NUMBER_OF_POSITIONS_ESCPOS);
}

void SCBHorizontalTabPosition::appendEscPosMobile(platform::Bytes&, const std::vector<int64_t>&) {}

void SCBHorizontalTabPosition::appendOnyxDotImpact(platform::Bytes& commands,
                                                   const std::vector<int64_t>& positions) {
    appendTabStops(commands, positions, MAX_NUMBER_OF_POSITIONS_ONYXDOT);
}

// The positions are taken as 32-bit numbers, the width the printers' tables were built for.
platform::Bytes
SCBHorizontalTabPosition::createValidPositions(const std::vector<int64_t>& positions,
                                               int32_t maxNumberOfPositions) {
    // The set both sorts the stops and drops duplicates, including those that clamping creates:
    // 300, 8, 0, 8 becomes 1, 8, 255.
    std::set<uint8_t> stops;
    for (int64_t position : positions) {
        stops.insert(SCBEncoding::clampToByte(static_cast<int32_t>(position), 1, 255));
    }
    // A negative limit counts as 0; cast directly to size_t it would become a huge count and no
    // longer limit anything.
    const auto count = static_cast<size_t>(std::max<int32_t>(maxNumberOfPositions, 0));
    platform::Bytes valid(stops.begin(), stops.end());
    // The stops are ascending, so cutting the tail keeps the smallest; min stops resize from
    // padding a short list with zeros.
    valid.resize(std::min(valid.size(), count));
    return valid;
}
