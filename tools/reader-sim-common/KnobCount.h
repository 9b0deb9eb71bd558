#pragma once

namespace readersim {

// Counts of the knobs: how many of the next frames are treated so; kAlways treats every one.
constexpr int kAlways = -1;

// Counts one use of a knob; true when it applies to this frame.
bool take(int& count);

} // namespace readersim
