#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace platform::ui {

// The option bits that callers and records give a block animation or a transition: a few
// flags, the timing curve in bits 16-19 and the transition kind in bits 20-23.
using AnimationOptions = unsigned long;

namespace AnimationOption {
inline constexpr AnimationOptions allowUserInteraction = 0x02;
inline constexpr AnimationOptions beginFromCurrentState = 0x04;
inline constexpr AnimationOptions allowAnimatedContent = 0x80;
inline constexpr AnimationOptions curveEaseInOut = 0;
inline constexpr AnimationOptions curveEaseIn = 1ul << 16;
inline constexpr AnimationOptions curveEaseOut = 2ul << 16;
inline constexpr AnimationOptions curveLinear = 3ul << 16;
inline constexpr AnimationOptions transitionFlipFromLeft = 1ul << 20;
inline constexpr AnimationOptions transitionFlipFromRight = 2ul << 20;
inline constexpr AnimationOptions transitionCrossDissolve = 5ul << 20;
} // namespace AnimationOption

// The curve the bits name; the default (no curve bits) eases in and out.
AnimationCurve curveOfOptions(AnimationOptions options);
// The transition the bits name; none for the kinds this layer does not draw.
std::optional<Transition> transitionOfOptions(AnimationOptions options);

// View::animate with option bits. Every animation starts from what is shown at the moment, so
// beginning from the current state is what happens with or without its bit; animations never
// block touches, so user interaction is allowed with or without its bit.
void animateWithOptions(Duration duration, Duration delay, AnimationOptions options,
                        const std::function<void()>& changes,
                        std::function<void(bool finished)> done = {});

// View::transition with option bits. Without a transition kind the changes happen at once and
// `done` follows on the main queue after `duration`, finished.
void transitionWithOptions(View& view, Duration duration, AnimationOptions options,
                           const std::function<void()>& changes,
                           std::function<void(bool finished)> done = {});

// Seconds as the main queue's duration, for tables written in seconds.
inline Duration durationOfSeconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

} // namespace platform::ui
