// A SOFA head-related data set (SimpleFreeFieldHRIR) converted into OpenAL Soft's data set format
// ("MinPHR02"): resampled to the device's rate, each response split into a minimum-phase filter
// and a whole-sample delay, laid on the regular grid of directions the format expects (rings of
// elevation from -90 to +90 degrees, azimuths clockwise from the front), and kept in the user's
// cache under a name made of the file's bytes and the rate.

#include "sound/headdata.h"
#include "sofa.h"

#include <QCryptographicHash>

#include <mysofa.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace sound {

namespace {

namespace fs = std::filesystem;

// Bumped whenever the conversion changes what it writes: older files in the cache are not reused.
constexpr const char* kConversion = "c3";

// Taps per ear: 32 (0.7 ms at 48 kHz), as long as OpenAL Soft's own data sets, so a bounce with the
// listener's data costs what one with the built-in data does (the mixer's work grows with the taps).
constexpr int kIrSize = 32;
constexpr int kMaxDelay = 63;       // samples: the format's limit
constexpr int kElevationStep = 5;   // degrees between rings
constexpr int kMinDirections = 12;  // distinct measured directions
constexpr double kMaxGapDeg = 30.0; // from any horizontal direction to the nearest measurement
constexpr unsigned kMaxTaps = 1u << 16;

std::string Trim(const char* s) {
    std::string v = s ? s : "";
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0'))
        v.pop_back();
    return v;
}

std::string Attribute(MYSOFA_ATTRIBUTE* list, const char* name) {
    for (MYSOFA_ATTRIBUTE* a = list; a; a = a->next)
        if (a->name && std::strcmp(a->name, name) == 0)
            return Trim(a->value);
    return {};
}

bool AllFinite(const MYSOFA_ARRAY& a) {
    for (unsigned i = 0; i < a.elements; ++i)
        if (!std::isfinite(a.values[i]))
            return false;
    return true;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

struct Sofa {
    MYSOFA_HRTF* h = nullptr;
    ~Sofa() {
        if (h)
            mysofa_free(h);
    }
};

// The reasons libmysofa's own checks give, in words.
std::string CheckReason(int code) {
    switch (code) {
    case MYSOFA_INVALID_ATTRIBUTES:
        return "its attributes are not those of a SimpleFreeFieldHRIR file";
    case MYSOFA_INVALID_DIMENSIONS:
    case MYSOFA_INVALID_DIMENSION_LIST:
        return "its dimensions are inconsistent";
    case MYSOFA_INVALID_COORDINATE_TYPE:
        return "it uses an unknown coordinate type";
    case MYSOFA_ONLY_EMITTER_WITH_ECI_SUPPORTED:
        return "its emitter is not at the source position";
    case MYSOFA_ONLY_DELAYS_WITH_IR_OR_MR_SUPPORTED:
        return "its delays are laid out in an unknown way";
    case MYSOFA_ONLY_THE_SAME_SAMPLING_RATE_SUPPORTED:
        return "its measurements have more than one sampling rate";
    case MYSOFA_RECEIVERS_WITH_RCI_SUPPORTED:
    case MYSOFA_RECEIVERS_WITH_CARTESIAN_SUPPORTED:
    case MYSOFA_INVALID_RECEIVER_POSITIONS:
        return "its two ears are not placed as a head's";
    case MYSOFA_ONLY_SOURCES_WITH_MC_SUPPORTED:
        return "its source positions are laid out in an unknown way";
    default:
        return "libmysofa refuses it (code " + std::to_string(code) + ")";
    }
}

// Everything a file must be before its responses are used.
bool Check(MYSOFA_HRTF* h, int rate, std::string& why) {
    if (Attribute(h->attributes, "Conventions") != "SOFA") {
        why = "it is not a SOFA file (no \"Conventions: SOFA\")";
        return false;
    }
    const std::string convention = Attribute(h->attributes, "SOFAConventions");
    if (convention != "SimpleFreeFieldHRIR") {
        why = "it follows the convention " + (convention.empty() ? std::string("(none)") : convention) +
              ", not SimpleFreeFieldHRIR";
        return false;
    }
    const std::string type = Attribute(h->attributes, "DataType");
    if (type != "FIR") {
        why = "its data type is " + (type.empty() ? std::string("(none)") : type) + ", not FIR";
        return false;
    }
    if (h->M == 0 || h->N == 0 || h->R == 0 || h->DataIR.elements == 0) {
        why = "it is empty (" + std::to_string(h->M) + " measurements of " + std::to_string(h->N) +
              " taps for " + std::to_string(h->R) + " receivers)";
        return false;
    }
    if (h->R != 2) {
        why = "it has " + std::to_string(h->R) + " receivers, not two ears";
        return false;
    }
    if (h->N > kMaxTaps || uint64_t(h->DataIR.elements) != uint64_t(h->M) * h->R * h->N || h->C != 3 ||
        h->SourcePosition.elements != h->M * 3 ||
        (h->DataDelay.elements != 0 && h->DataDelay.elements != 2 && h->DataDelay.elements != 2 * h->M)) {
        why = "its dimensions are inconsistent (" + std::to_string(h->M) + " measurements, " +
              std::to_string(h->N) + " taps, " + std::to_string(h->DataIR.elements) + " values, " +
              std::to_string(h->SourcePosition.elements / std::max(1u, h->C)) + " positions)";
        return false;
    }
    if (int code = mysofa_check(h); code != MYSOFA_OK) {
        why = CheckReason(code);
        return false;
    }
    if (!AllFinite(h->DataIR) || !AllFinite(h->DataDelay) || !AllFinite(h->SourcePosition)) {
        why = "its impulse responses or positions hold values that are not numbers";
        return false;
    }
    bool sound = false;
    for (unsigned i = 0; i < h->DataIR.elements && !sound; ++i)
        sound = h->DataIR.values[i] != 0.0f;
    if (!sound) {
        why = "every impulse response in it is silent";
        return false;
    }
    const double from = h->DataSamplingRate.elements == 1 ? h->DataSamplingRate.values[0] : NAN;
    if (!std::isfinite(from) || from < 8000 || from > 384000 || from * kMaxTaps < double(h->N) * rate) {
        why = "its sampling rate (" + Number(from) + " Hz) cannot be converted to " + std::to_string(rate) +
              " Hz";
        return false;
    }
    return true;
}

struct Direction {
    double v[3];  // unit vector: x front, y left, z up
    double r = 0; // metres
};

Direction ToDirection(double azDeg, double elDeg, double r) {
    const double az = azDeg * M_PI / 180, el = elDeg * M_PI / 180;
    return {{std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)}, r};
}

double Dot(const Direction& a, const Direction& b) {
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}

// The measurement nearest to `d`; of the same direction measured at several distances, the
// farthest (the free field the format describes).
size_t Nearest(const std::vector<Direction>& measured, const Direction& d) {
    size_t best = 0;
    double bestDot = -2;
    for (size_t m = 0; m < measured.size(); ++m) {
        const double dot = Dot(measured[m], d);
        if (dot > bestDot + 1e-9 || (std::abs(dot - bestDot) <= 1e-9 && measured[m].r > measured[best].r)) {
            best = m;
            bestDot = dot;
        }
    }
    return best;
}

bool EnoughDirections(const std::vector<Direction>& measured, std::string& why) {
    std::vector<Direction> distinct;
    for (const Direction& d : measured)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const Direction& e) { return Dot(d, e) > 0.99999; }))
            distinct.push_back(d);
    if (distinct.size() < size_t(kMinDirections)) {
        why = "it measures only " + std::to_string(distinct.size()) + " directions; at least " +
              std::to_string(kMinDirections) + " around the head are needed";
        return false;
    }
    for (int az = 0; az < 360; az += 10) {
        const Direction d = ToDirection(az, 0, 1);
        const double gap =
            std::acos(std::clamp(Dot(measured[Nearest(measured, d)], d), -1.0, 1.0)) * 180 / M_PI;
        if (gap > kMaxGapDeg) {
            why = "it measures no direction within " + Number(kMaxGapDeg) + " degrees of azimuth " +
                  std::to_string(az) + " in the horizontal plane";
            return false;
        }
    }
    return true;
}

// In-place radix-2 transforms of one power-of-two length; the inverse without the 1/n. Made once
// for a conversion, which transforms thousands of responses of the same length.
class Transform {
public:
    explicit Transform(size_t n) : m_n(n), m_twiddle(n / 2) {
        for (size_t k = 0; k < n / 2; ++k)
            m_twiddle[k] = std::polar(1.0, -2 * M_PI * double(k) / double(n));
    }
    size_t Size() const { return m_n; }

    void Run(std::vector<std::complex<double>>& a, bool inverse) const {
        const size_t n = m_n;
        for (size_t i = 1, j = 0; i < n; ++i) {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(a[i], a[j]);
        }
        const double sign = inverse ? -1.0 : 1.0;
        for (size_t len = 2; len <= n; len <<= 1) {
            const size_t half = len / 2, step = n / len;
            for (size_t i = 0; i < n; i += len)
                for (size_t k = 0; k < half; ++k) {
                    // Written out: the library's complex product checks for infinities on every call.
                    const double wr = m_twiddle[k * step].real(), wi = sign * m_twiddle[k * step].imag();
                    const double xr = a[i + k + half].real(), xi = a[i + k + half].imag();
                    const double vr = xr * wr - xi * wi, vi = xr * wi + xi * wr;
                    const double ur = a[i + k].real(), ui = a[i + k].imag();
                    a[i + k] = {ur + vr, ui + vi};
                    a[i + k + half] = {ur - vr, ui - vi};
                }
        }
    }

private:
    size_t m_n;
    std::vector<std::complex<double>> m_twiddle;
};

// The transform length for responses of `n` taps: twice their length keeps the folded cepstrum
// clear of its own wrap-around.
size_t TransformSize(size_t n) {
    size_t size = 256;
    while (size < 2 * n)
        size <<= 1;
    return size;
}

// A response split into the minimum-phase filter of the same magnitude (from its folded real
// cepstrum) and the whole-sample delay that best lines that filter up with the response.
struct Split {
    std::vector<double> taps;
    double delay = 0; // samples
};

// The transforms of two real signals packed as one complex one (x + iy), taken apart.
void Unpack(const std::vector<std::complex<double>>& z, std::vector<std::complex<double>>& x,
            std::vector<std::complex<double>>& y) {
    const size_t n = z.size();
    x.resize(n);
    y.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const std::complex<double> a = z[k], b = std::conj(z[(n - k) % n]);
        x[k] = 0.5 * (a + b);
        y[k] = std::complex<double>(0, -0.5) * (a - b);
    }
}

// Both ears of a measurement at once: each real signal rides in one half of a complex transform.
std::array<Split, 2> MinimumPhase(const Transform& fft, const float* left, const float* right, size_t n,
                                  size_t keep) {
    const size_t size = fft.Size();
    std::vector<std::complex<double>> z(size), c(size);
    for (size_t i = 0; i < n; ++i)
        z[i] = {left[i], right[i]};
    fft.Run(z, false);
    std::array<std::vector<std::complex<double>>, 2> spectrum;
    Unpack(z, spectrum[0], spectrum[1]);
    // Deep notches would make the logarithm run away: a floor 120 dB under each ear's peak.
    double floor[2];
    for (size_t ear = 0; ear < 2; ++ear) {
        double peak = 0;
        for (const auto& x : spectrum[ear])
            peak = std::max(peak, std::abs(x));
        floor[ear] = std::max(peak * 1e-6, 1e-30);
    }
    for (size_t k = 0; k < size; ++k)
        c[k] = {std::log(std::max(std::abs(spectrum[0][k]), floor[0])),
                std::log(std::max(std::abs(spectrum[1][k]), floor[1]))};
    // The real cepstra, folded onto their causal half.
    fft.Run(c, true);
    for (auto& x : c)
        x /= double(size);
    for (size_t k = 1; k < size / 2; ++k) {
        c[k] *= 2.0;
        c[size - k] = 0;
    }
    fft.Run(c, false);
    std::array<std::vector<std::complex<double>>, 2> phase;
    Unpack(c, phase[0], phase[1]);
    for (size_t k = 0; k < size; ++k) {
        const std::complex<double> y0 = std::exp(phase[0][k]), y1 = std::exp(phase[1][k]);
        const std::complex<double> i(0, 1);
        c[k] = y0 + i * y1;
        // The delay: where each original correlates best with its minimum-phase filter.
        z[k] = spectrum[0][k] * std::conj(y0) + i * (spectrum[1][k] * std::conj(y1));
    }
    fft.Run(c, true);
    fft.Run(z, true);
    std::array<Split, 2> s;
    for (size_t ear = 0; ear < 2; ++ear) {
        auto part = [ear](const std::complex<double>& x) { return ear == 0 ? x.real() : x.imag(); };
        s[ear].taps.resize(keep);
        for (size_t i = 0; i < keep && i < size; ++i)
            s[ear].taps[i] = part(c[i]) / double(size);
        size_t best = 0;
        for (size_t k = 1; k < size / 2; ++k)
            if (part(z[k]) > part(z[best]))
                best = k;
        // Between samples, by the parabola through the peak and its neighbours.
        s[ear].delay = double(best);
        if (best > 0 && best + 1 < size) {
            const double a = part(z[best - 1]), b = part(z[best]), c2 = part(z[best + 1]);
            if (const double d = a - 2 * b + c2; d < 0)
                s[ear].delay += std::clamp(0.5 * (a - c2) / d, -0.5, 0.5);
        }
    }
    return s;
}

void Le16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void Le24(std::string& out, int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
    out += char((v >> 16) & 0xFF);
}
void Le32(std::string& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

// Azimuths on the ring at `elevation`: about 5 degrees apart, a multiple of four so that front,
// back and both sides are measured points.
int RingSize(int elevation) {
    const double around = 72 * std::cos(elevation * M_PI / 180);
    return std::max(1, 4 * int(std::lround(around / 4)));
}

std::string Convert(MYSOFA_HRTF* h, int rate, std::string& why) {
    // Delays the file gives, in seconds, before resampling changes the tap count.
    const double fileRate = h->DataSamplingRate.values[0];
    std::vector<double> fileDelay(size_t(h->M) * 2, 0.0);
    for (size_t i = 0; i < fileDelay.size() && h->DataDelay.elements; ++i)
        fileDelay[i] = h->DataDelay.values[h->DataDelay.elements == 2 ? i % 2 : i] / fileRate;

    mysofa_tospherical(h);
    std::vector<Direction> measured(h->M);
    for (unsigned m = 0; m < h->M; ++m)
        measured[m] = ToDirection(h->SourcePosition.values[m * 3], h->SourcePosition.values[m * 3 + 1],
                                  h->SourcePosition.values[m * 3 + 2]);
    if (!EnoughDirections(measured, why))
        return {};

    // The grid, each point taking its nearest measurement; only those are split.
    const int rings = 180 / kElevationStep + 1;
    std::vector<int> ringSize(static_cast<size_t>(rings));
    std::vector<size_t> source;
    for (int e = 0; e < rings; ++e) {
        const int elevation = -90 + e * kElevationStep;
        ringSize[size_t(e)] = RingSize(elevation);
        for (int a = 0; a < ringSize[size_t(e)]; ++a) {
            // Clockwise in the format, anticlockwise in SOFA.
            const double azimuth = -360.0 * a / ringSize[size_t(e)];
            source.push_back(Nearest(measured, ToDirection(azimuth, elevation, 1)));
        }
    }

    // Split at the file's rate, then only the short filters are resampled: a few more taps than
    // the mixer keeps at the device's rate.
    const double factor = double(rate) / fileRate;
    const size_t keep = std::min<size_t>(h->N, size_t(std::ceil(kIrSize / factor)) + 8);
    const Transform fft(TransformSize(h->N));
    std::vector<double> delay(size_t(h->M) * 2, 0.0);
    std::vector<bool> used(size_t(h->M), false);
    float* shortened = static_cast<float*>(std::calloc(size_t(h->M) * 2 * keep, sizeof(float)));
    if (!shortened) {
        why = "there is not enough memory to convert it";
        return {};
    }
    for (size_t m : source) {
        if (used[m])
            continue;
        used[m] = true;
        const float* ir = h->DataIR.values + m * 2 * h->N;
        const std::array<Split, 2> pair = MinimumPhase(fft, ir, ir + h->N, h->N, keep);
        for (size_t ear = 0; ear < 2; ++ear) {
            delay[m * 2 + ear] = (pair[ear].delay / fileRate + fileDelay[m * 2 + ear]) * rate;
            for (size_t i = 0; i < keep; ++i)
                shortened[(m * 2 + ear) * keep + i] = float(pair[ear].taps[i]);
        }
    }
    std::free(h->DataIR.values);
    h->DataIR.values = shortened;
    h->DataIR.elements = h->M * 2 * unsigned(keep);
    h->N = unsigned(keep);
    if (fileRate != double(rate) && mysofa_resample(h, float(rate)) != MYSOFA_OK) {
        why = "its sampling rate (" + Number(fileRate) + " Hz) cannot be converted to " +
              std::to_string(rate) + " Hz";
        return {};
    }

    std::vector<Split> split(size_t(h->M) * 2);
    long least = 1L << 30;
    double level = 0;
    for (size_t m = 0; m < h->M; ++m) {
        if (!used[m])
            continue;
        for (size_t ear = 0; ear < 2; ++ear) {
            Split& s = split[m * 2 + ear];
            const float* taps = h->DataIR.values + (m * 2 + ear) * h->N;
            // Short responses are padded with silence.
            s.taps.assign(taps, taps + std::min<size_t>(h->N, kIrSize));
            s.taps.resize(kIrSize, 0.0);
            // A short fade keeps the cut at the end from ringing.
            constexpr int kFade = kIrSize / 8;
            for (int i = 0; i < kFade; ++i)
                s.taps[size_t(kIrSize - kFade + i)] *= 0.5 + 0.5 * std::cos(M_PI * (i + 1) / (kFade + 1));
            s.delay = double(std::lround(delay[m * 2 + ear]));
            least = std::min(least, long(s.delay));
            double energy = 0, peak = 0;
            for (double t : s.taps) {
                energy += t * t;
                peak = std::max(peak, std::abs(t));
            }
            level = std::max({level, std::sqrt(energy), peak});
        }
    }
    // The loudest response just under full scale, as OpenAL Soft's own data sets are made.
    const double gain = level > 0 ? 1.0 / (1.01 * level) : 1.0;

    double radius = 0;
    for (const Direction& d : measured)
        radius = std::max(radius, d.r);
    const unsigned millimetres = unsigned(std::clamp(std::lround(radius * 1000), 50L, 2500L));

    std::string out = "MinPHR02";
    Le32(out, uint32_t(rate));
    out += char(1); // 24-bit samples
    out += char(1); // both ears stored
    out += char(kIrSize);
    out += char(1); // one field
    Le16(out, millimetres);
    out += char(rings);
    for (int n : ringSize)
        out += char(n);
    for (size_t m : source)
        for (int i = 0; i < kIrSize; ++i)
            for (size_t ear = 0; ear < 2; ++ear) {
                const double v = split[m * 2 + ear].taps[size_t(i)] * gain * 8388608.0;
                Le24(out, int(std::clamp(std::lround(v), -8388608L, 8388607L)));
            }
    for (size_t m : source)
        for (size_t ear = 0; ear < 2; ++ear)
            out += char(std::clamp(long(split[m * 2 + ear].delay) - least, 0L, long(kMaxDelay)));
    return out;
}

// The size a data set of this format must have, from its head; 0 when the head is not one.
size_t ExpectedSize(const std::string& bytes) {
    if (bytes.size() < 18 || bytes.compare(0, 8, "MinPHR02") != 0 || bytes[12] != 1 || bytes[13] != 1 ||
        bytes[15] != 1)
        return 0;
    const size_t irSize = uint8_t(bytes[14]), rings = uint8_t(bytes[18]);
    size_t points = 0;
    for (size_t e = 0; e < rings && 19 + e < bytes.size(); ++e)
        points += uint8_t(bytes[19 + e]);
    return 19 + rings + points * irSize * 2 * 3 + points * 2;
}

bool ReadAll(const std::string& path, std::string& bytes, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        error = "it cannot be read";
        return false;
    }
    bytes = s.str();
    return true;
}

// Written beside its name and renamed over it when whole: another process converting the same
// file at the same time writes the same bytes.
bool WriteAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            error = std::strerror(errno);
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// The file's name made safe for a file name and an OpenAL Soft list entry.
std::string SafeStem(const std::string& name) {
    std::string s;
    for (char c : name)
        s += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
    if (s.size() > 64)
        s.resize(64);
    return s.empty() ? std::string("sofa") : s;
}

} // namespace

std::string HeadDataCacheDir() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/')
        return std::string(cache) + "/quorvel/hrtf";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/quorvel/hrtf";
}

std::string HeadDataName(const std::string& sofaFile) {
    return fs::path(sofaFile).stem().string();
}

bool PrepareHeadData(const std::string& sofaFile, int rate, PreparedHeadData& out, std::string& error) {
    out = {};
    const std::string name = HeadDataName(sofaFile);
    auto refuse = [&](const std::string& why) {
        error = "The headphones data set " + sofaFile + " cannot be used: " + why;
        return false;
    };
    if (rate < 8000 || rate > 384000)
        return refuse("the device's rate of " + std::to_string(rate) + " Hz is out of range");
    std::string bytes, why;
    if (!ReadAll(sofaFile, bytes, why))
        return refuse(why);
    if (bytes.empty())
        return refuse("it is not a SOFA file (it is empty)");
    // SOFA files are HDF5 (netCDF-4) files: anything else is not one, whatever its name.
    if (bytes.compare(0, 8, "\x89HDF\r\n\x1a\n") != 0)
        return refuse("it is not a SOFA file (not an HDF5 file)");

    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    out.specifier =
        SafeStem(name) + "-" + hash.toStdString() + "-" + std::to_string(rate) + "-" + kConversion;
    const std::string dir = HeadDataCacheDir();
    out.mixerFile = dir + "/" + out.specifier + ".mhr";

    std::string cached, ignored;
    if (ReadAll(out.mixerFile, cached, ignored) && ExpectedSize(cached) == cached.size() &&
        cached.compare(8, 4,
                       std::string({char(rate & 0xFF), char((rate >> 8) & 0xFF), char((rate >> 16) & 0xFF),
                                    char((rate >> 24) & 0xFF)})) == 0) {
        out.fromCache = true;
        return true;
    }

    int code = MYSOFA_OK;
    Sofa sofa;
    sofa.h = mysofa_load_data(bytes.data(), bytes.size(), &code);
    if (!sofa.h || code != MYSOFA_OK)
        return refuse("it is not a SOFA file libmysofa can read (code " + std::to_string(code) + ")");
    if (!Check(sofa.h, rate, why))
        return refuse(why);
    const std::string converted = Convert(sofa.h, rate, why);
    if (converted.empty())
        return refuse(why);

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return refuse("the cache folder " + dir + " cannot be made: " + ec.message());
    if (!WriteAtomically(out.mixerFile, converted, why))
        return refuse("the converted data set cannot be written to " + dir + ": " + why);
    return true;
}

namespace detail {

// "<name>-<16 hex digits>-<rate>-<conversion>", as PrepareHeadData names them.
bool IsConvertedHeadData(const std::string& specifier) {
    const size_t c = specifier.rfind('-');
    if (c == std::string::npos || specifier.compare(c + 1, std::string::npos, kConversion) != 0)
        return false;
    const size_t r = specifier.rfind('-', c - 1);
    if (r == std::string::npos || r + 1 == c ||
        !std::all_of(specifier.begin() + long(r) + 1, specifier.begin() + long(c),
                     [](char ch) { return ch >= '0' && ch <= '9'; }))
        return false;
    const size_t h = specifier.rfind('-', r - 1);
    return h != std::string::npos && r - h == 17 &&
           std::all_of(specifier.begin() + long(h) + 1, specifier.begin() + long(r),
                       [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; });
}

} // namespace detail

} // namespace sound
