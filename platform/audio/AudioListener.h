#pragma once
// The ear of the game: one volume over every sound, in every scene. 0 is the sound switch's
// "off": sources keep playing (and keep their timing) but nothing is heard.

namespace tt {

class AudioListener {
public:
    /// Clamped to 0..1; a value that is not a number is refused with an error line.
    static void SetVolume(float volume);
    static float volume();
};

}  // namespace tt
