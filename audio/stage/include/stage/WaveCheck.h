#pragma once
// Why a WAV file is refused, for the user: the file is walked as the reader walks it (a
// RIFF/WAVE head, "fmt " directly followed by "data"), and the pair it would take is judged as the
// sound layer judges a format (PCM, 8 or 16 bits, one or two channels). No platform involved.

#include <string>

struct WaveRefusal {
    enum class Kind {
        None,              // the reader and the sound layer take the file
        CannotOpen,        // `error` is the errno of the open
        NotAFile,          // a folder, a device, a FIFO
        Empty,             // no bytes at all
        NotRiffWave,       // no "WAVE" form anywhere the reader looks
        ChunkBeforeFormat, // `chunk` sits where "fmt " belongs
        ShortFormat,       // a format chunk of `number` bytes, fewer than 16
        OddFormat,         // a format chunk of odd size `number`: the next head is read a byte early
        ChunkBeforeData,   // `chunk` sits between the format and "data"
        Truncated,         // the file ends before its data chunk
        FloatSamples,      // IEEE float samples of `number` bits
        Extensible,        // WAVE_FORMAT_EXTENSIBLE
        Compressed,        // another format tag, `number`
        BitsPerSample,     // PCM of `number` bits
        Channels,          // `number` channels
        SampleRate,        // `number` samples per second, outside what the sound layer plays
        BlockAlign,        // a block align of `number`, not channels x bytes per sample
        NoSamples,         // a data chunk of `number` bytes, less than one sample frame
        TooLarge,          // a data chunk of `number` bytes, more than a sound buffer holds
    };
    Kind kind = Kind::None;
    std::string chunk; // printable: other bytes are shown as '?'
    unsigned number = 0;
    int error = 0;
};

WaveRefusal DiagnoseWave(const char* path);
