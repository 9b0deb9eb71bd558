/*
 * Decodes the incoming signal sample by sample into messages of digits. Zero crossings in one
 * direction mark off periods of the tone; the periods vote for a tone class, and the winner
 * becomes a digit or a marker. One marker opens a message and the next closes it, when the digits
 * go to the outlet in one piece. State is kept between calls, so a symbol may span audio blocks;
 * after dsp refuses a block size, perform ignores its input.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouReceive.h"

#include <algorithm>
#include <cstring>

namespace payment {

namespace {

constexpr int kUp = 1;
constexpr int kDown = 2;

} // namespace

YouReceive::YouReceive(float symbolMilliseconds, float) : symbolMilliseconds_(symbolMilliseconds) {}

int YouReceive::rowOf(int period) {
    for (size_t row = 0; row < kToneClasses.size(); ++row) {
        if (period >= kToneClasses[row].shortest && period <= kToneClasses[row].longest) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int YouReceive::vote(const int* periods, size_t count) {
    std::array<int, kToneClasses.size()> votes{};
    for (size_t i = 0; i < count; ++i) {
        if (int row = rowOf(periods[i]); row >= 0) {
            ++votes[static_cast<size_t>(row)];
        }
    }
    int winner = 0;
    for (int row = 1; row < static_cast<int>(votes.size()); ++row) {
        // A tie goes to the later row: with 2 votes each for rows 0 and 1 and none elsewhere, row
        // 1 wins.
        if (votes[static_cast<size_t>(row)] >= votes[static_cast<size_t>(winner)]) {
            winner = row;
        }
    }
    return winner;
}

bool YouReceive::dsp(float sampleRate, size_t blockSize, SignalOutlet& outlet) {
    int rate = static_cast<int>(sampleRate);
    if (rate != sampleRate_) {
        sampleRate_ = rate;
        // Truncated to whole samples: 3 ms at 44100 Hz gives 132.3, kept as 132.
        symbolLength_ = static_cast<int>(
            static_cast<double>(symbolMilliseconds_ * static_cast<float>(rate)) / 1000.0);
    }
    inChain_ = blockSize < kBufferSize;
    if (!inChain_) {
        outlet.post(SignalPost::VectorTooLarge, 0);
    }
    return inChain_;
}

void YouReceive::bang(SignalOutlet& outlet) {
    outlet.symbol(kTestSymbol, std::strlen(kTestSymbol));
}

void YouReceive::perform(const float* in, size_t frames, size_t stride, SignalOutlet& outlet) {
    if (!inChain_) {
        return;
    }
    for (size_t frame = 0; frame < frames; ++frame) {
        sample(in[frame * stride], outlet);
    }
}

void YouReceive::sample(float x, SignalOutlet& outlet) {
    // Not-a-number samples count as silence, so that comparisons stay meaningful.
    if (x != x) {
        x = 0.0f;
    }
    ++clock_;
    if (!idle_) {
        ++periodCounter_;
    }
    minimum_ = std::min(minimum_, x);
    maximum_ = std::max(maximum_, x);
    int direction = 0;
    // Crossings count only after a swing of 0.4 with a peak of 0.2 since the gate was last reset,
    // so weak noise around zero makes none.
    if (maximum_ - minimum_ >= 0.4f && maximum_ >= 0.2f) {
        if (previous_ < 0 && x >= 0) {
            direction = kUp;
        } else if (previous_ > 0 && x <= 0) {
            direction = kDown;
        }
    }
    if (idle_ && direction != 0) {
        // goIdle clears these fields too, so it must run before they are set. The first crossing's
        // direction becomes the reference, and counting only that direction measures whole
        // periods, not halves.
        goIdle();
        idle_ = false;
        inMessage_ = false;
        started_ = true;
        reference_ = direction;
    } else if (started_ && direction == reference_ && previousDirection_ == 0) {
        classify(outlet);
    } else if (direction == 0 && previousDirection_ == 0 && !idle_ &&
               clock_ >= 2L * symbolLength_) {
        if (inMessage_) {
            classify(outlet);
        } else {
            goIdle();
        }
    }
    previousDirection_ = direction;
    previous_ = x;
}

void YouReceive::classify(SignalOutlet& outlet) {
    // Periods are collected only while the clock is below symbolLength_ - 1, and each is stored as
    // its class's own period, not as measured. The cap keeps a long count from overflowing the
    // int.
    if (clock_ < symbolLength_ - 1 && !emitted_ && periodCounter_ >= 1 &&
        periodCount_ < kMaxPeriods) {
        if (int row = rowOf(static_cast<int>(std::min<long>(periodCounter_, 1L << 20))); row >= 0) {
            periods_[periodCount_++] = kToneClasses[static_cast<size_t>(row)].period;
        }
    }
    // The symbol before was already taken, so this call only marks where the next one starts
    // counting.
    if (emitted_) {
        periodCount_ = 0;
        clock_ = 0;
        emitted_ = false;
        periodCounter_ = 0;
        resetGate();
        return;
    }
    if (periodCount_ == 0) {
        drop(outlet);
        return;
    }
    int row = vote(periods_.data(), periodCount_);
    // A message can only open with the marker, so other tones outside one are thrown away as they
    // are heard.
    if (!inMessage_ && row != kMarkerRow) {
        periodCount_ = 0;
        clock_ = 0;
        periodCounter_ = 0;
        resetGate();
        return;
    }
    if (clock_ < symbolLength_ - 1) {
        periodCounter_ = 0;
        resetGate();
        return;
    }
    periodCount_ = 0;
    clock_ = 0;
    emit(row, outlet);
}

void YouReceive::emit(int row, SignalOutlet& outlet) {
    if (row == kMarkerRow && !inMessage_) {
        length_ = 0;
        inMessage_ = true;
        emitted_ = true;
    } else if (row == kMarkerRow) {
        if (length_ == 0) {
            outlet.post(SignalPost::EmptyMessage, 0);
        } else {
            outlet.symbol(buffer_.data(), length_);
        }
        goIdle();
        return;
    } else if (length_ >= kMaxBlock) {
        goIdle();
        return;
    } else {
        buffer_[length_++] = kToneClasses[static_cast<size_t>(row)].label;
        emitted_ = true;
    }
    periodCounter_ = 0;
    resetGate();
}

void YouReceive::drop(SignalOutlet& outlet) {
    if (inMessage_) {
        outlet.post(SignalPost::DropMessage, 0);
    }
    goIdle();
}

void YouReceive::goIdle() {
    idle_ = true;
    started_ = false;
    inMessage_ = false;
    emitted_ = false;
    clock_ = 0;
    periodCounter_ = 0;
    periodCount_ = 0;
    length_ = 0;
    reference_ = 0;
    resetGate();
}

void YouReceive::resetGate() {
    // Opposite ends of the range, so that the first sample replaces both and the swing starts from
    // zero.
    minimum_ = 1.0f;
    maximum_ = -1.0f;
}

} // namespace payment
