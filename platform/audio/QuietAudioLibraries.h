#pragma once

#include <string>

namespace platform::audio {

// PortAudio probes every host API it knows; on a machine without a card or a JACK server the
// ALSA and JACK libraries would print pages of complaints to stderr on every probe. After this
// call they print nothing; ALSA's first complaint is kept to say why no device was found.
void quietAudioLibraries();

// ALSA's first complaint since the last call, without the library's own decoration; empty when
// it had none.
std::string takeFirstAlsaComplaint();

} // namespace platform::audio
