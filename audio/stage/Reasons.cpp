// The words of a refusal: the same for the window's box and for the command line's error.

#include "stage/SoundFile.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <cstring>

namespace {

// The reason line's first part, in the source's own texts.
QString ReasonText(const WaveRefusal& r) {
    using K = WaveRefusal::Kind;
    const QString chunk = QString::fromStdString(r.chunk);
    switch (r.kind) {
    case K::None:
        break;
    case K::CannotOpen:
        if (r.error == ENOENT)
            return QCoreApplication::translate("CAudioSource", "the file does not exist");
        if (r.error == EACCES)
            return QCoreApplication::translate("CAudioSource", "no permission to read the file");
        return QCoreApplication::translate("CAudioSource", "the file cannot be opened (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(r.error)));
    case K::NotAFile:
        return QCoreApplication::translate("CAudioSource", "not a file (a folder or a device)");
    case K::Empty:
        return QCoreApplication::translate("CAudioSource", "an empty file");
    case K::NotRiffWave:
        return QCoreApplication::translate("CAudioSource", "not a RIFF/WAVE file");
    case K::ChunkBeforeFormat:
        return QCoreApplication::translate("CAudioSource", "a %1 chunk before the format chunk").arg(chunk);
    case K::ShortFormat:
        return QCoreApplication::translate("CAudioSource", "a format chunk of %1 bytes, shorter than 16")
            .arg(r.number);
    case K::OddFormat:
        return QCoreApplication::translate("CAudioSource", "a format chunk of odd size (%1 bytes)")
            .arg(r.number);
    case K::ChunkBeforeData:
        return QCoreApplication::translate("CAudioSource", "a %1 chunk before the data").arg(chunk);
    case K::Truncated:
        return QCoreApplication::translate("CAudioSource", "the file ends before its data");
    case K::FloatSamples:
        return QCoreApplication::translate("CAudioSource", "%1-bit float samples").arg(r.number);
    case K::Extensible:
        return QCoreApplication::translate("CAudioSource",
                                           "an extensible format chunk (WAVE_FORMAT_EXTENSIBLE)");
    case K::Compressed:
        return QCoreApplication::translate("CAudioSource", "compressed samples (format tag %1)")
            .arg(r.number);
    case K::BitsPerSample:
        return QCoreApplication::translate("CAudioSource", "%1-bit samples").arg(r.number);
    case K::Channels:
        return QCoreApplication::translate("CAudioSource", "%1 channels").arg(r.number);
    case K::SampleRate:
        return QCoreApplication::translate("CAudioSource", "a sample rate of %1 Hz").arg(r.number);
    case K::BlockAlign:
        return QCoreApplication::translate("CAudioSource",
                                           "a block align of %1 bytes, not channels times bytes per sample")
            .arg(r.number);
    case K::NoSamples:
        return QCoreApplication::translate("CAudioSource", "no samples in the data chunk");
    case K::TooLarge:
        return QCoreApplication::translate("CAudioSource",
                                           "a data chunk too large for one sound buffer (%1 bytes)")
            .arg(r.number);
    }
    return {};
}

} // namespace

std::string stage::RefusalReason(const WaveRefusal& refusal) {
    return ReasonText(refusal).toStdString();
}
