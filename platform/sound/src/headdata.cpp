// The data set a device mixes headphones with: the process-wide choice for the live devices, the
// bounce's own for its devices. OpenAL Soft lists the converted files it finds in its data folders;
// the cache folder is made one of them (its application-local folder), and the list entry of the
// converted file is asked for by index when the device is reset.

#include "sound/headdata.h"
#include "device.h"
#include "sofa.h"

#include <AL/alext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace sound {

namespace {

struct Chosen {
    std::mutex lock;
    std::string file;
    // Once the cache is searched, its data sets are in every device's list.
    bool searched = false;
};

Chosen& TheChosen() {
    static Chosen chosen;
    return chosen;
}

// OpenAL Soft 1.19 looks for data sets in $ALSOFT_LOCAL_PATH (else the working folder) each time
// it lists them. Set before the first listing, on the thread that makes the choice.
void SearchTheCache() {
    {
        std::lock_guard<std::mutex> hold(TheChosen().lock);
        TheChosen().searched = true;
    }
    const std::string dir = HeadDataCacheDir();
    const char* now = std::getenv("ALSOFT_LOCAL_PATH");
    if (!now || dir != now)
        setenv("ALSOFT_LOCAL_PATH", dir.c_str(), 1);
}

} // namespace

std::string GetHeadData() {
    Chosen& c = TheChosen();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.file;
}

HeadDataChoice SetHeadData(const std::string& sofaFile) {
    detail::AdoptEarlyDevice();
    HeadDataChoice result;
    if (!sofaFile.empty()) {
        // Checked (and converted) for every live rate before anything changes; without a live
        // device, for the rate devices are opened at most often.
        std::vector<int> rates = detail::OutputDeviceRates();
        if (rates.empty())
            rates.push_back(48000);
        for (int rate : rates) {
            PreparedHeadData prepared;
            if (!PrepareHeadData(sofaFile, rate, prepared, result.error))
                return result;
        }
        // Here, on the thread that chooses, before a bounce's thread lists the data sets.
        SearchTheCache();
    }
    Chosen& c = TheChosen();
    std::string before;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        before = c.file;
        c.file = sofaFile;
    }
    result.state = detail::ResetOutputDevices();
    if (!result.state.dataSetError.empty()) {
        result.error = result.state.dataSetError;
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.file = before;
        }
        result.state = detail::ResetOutputDevices();
        return result;
    }
    result.ok = true;
    return result;
}

namespace detail {

int DeviceRate(const Device& dev) {
    for (size_t i = 0; i + 1 < dev.attrs.size(); i += 2)
        if (dev.attrs[i] == ALC_FREQUENCY)
            return dev.attrs[i + 1];
    ALCint rate = 0;
    if (dev.alcDevice)
        alcGetIntegerv(dev.alcDevice, ALC_FREQUENCY, 1, &rate);
    return rate;
}

// Without a data set of its own a device mixes with OpenAL Soft's built-in data, as it did before
// any was converted: once the converted ones are listed (first, from the cache folder), the
// library's own pick (the first entry at the device's rate) would be one of them.
static void AddBuiltIn(Device& dev, std::vector<ALCint>& attrs) {
    {
        std::lock_guard<std::mutex> hold(TheChosen().lock);
        if (!TheChosen().searched)
            return;
    }
    static auto nameOf =
        reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(nullptr, "alcGetStringiSOFT"));
    if (!nameOf || !alcIsExtensionPresent(dev.alcDevice, "ALC_SOFT_HRTF"))
        return;
    const std::string builtIn = "Built-In " + std::to_string(DeviceRate(dev)) + "hz";
    ALCint count = 0, other = -1, chosen = -1;
    bool converted = false;
    alcGetIntegerv(dev.alcDevice, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &count);
    for (ALCint i = 0; i < count; ++i) {
        const ALCchar* name = nameOf(dev.alcDevice, ALC_HRTF_SPECIFIER_SOFT, i);
        const std::string entry = name ? name : "";
        if (IsConvertedHeadData(entry)) {
            converted = true;
            continue;
        }
        if (other < 0)
            other = i;
        if (entry == builtIn && chosen < 0)
            chosen = i;
    }
    if (!converted)
        return;
    if (chosen < 0)
        chosen = other;
    if (chosen >= 0) {
        attrs.push_back(ALC_HRTF_ID_SOFT);
        attrs.push_back(chosen);
    }
}

void AddHeadData(Device& dev, std::vector<ALCint>& attrs) {
    dev.output.dataSetError.clear();
    dev.wantedHrtf.clear();
    const std::string file = dev.followsChoice ? GetHeadData() : dev.headData;
    if (!dev.alcDevice)
        return;
    if (file.empty()) {
        AddBuiltIn(dev, attrs);
        return;
    }
    PreparedHeadData prepared;
    std::string error;
    if (!PrepareHeadData(file, DeviceRate(dev), prepared, error)) {
        dev.output.dataSetError = error;
        return;
    }
    static auto nameOf =
        reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(nullptr, "alcGetStringiSOFT"));
    if (!nameOf || !alcIsExtensionPresent(dev.alcDevice, "ALC_SOFT_HRTF")) {
        dev.output.dataSetError = "The sound library cannot choose a headphones data set";
        return;
    }
    SearchTheCache();
    ALCint count = 0;
    alcGetIntegerv(dev.alcDevice, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &count);
    for (ALCint i = 0; i < count; ++i) {
        const ALCchar* name = nameOf(dev.alcDevice, ALC_HRTF_SPECIFIER_SOFT, i);
        if (name && prepared.specifier == name) {
            attrs.push_back(ALC_HRTF_ID_SOFT);
            attrs.push_back(i);
            dev.wantedHrtf = prepared.specifier;
            return;
        }
    }
    dev.output.dataSetError = "The sound library does not find the converted data set in " +
                              HeadDataCacheDir() + " (an hrtf-paths setting of OpenAL Soft may leave it out)";
}

void ReadBackHeadData(Device& dev) {
    ALCint on = ALC_FALSE;
    alcGetIntegerv(dev.alcDevice, ALC_HRTF_SOFT, 1, &on);
    const ALCchar* name = on == ALC_TRUE ? alcGetString(dev.alcDevice, ALC_HRTF_SPECIFIER_SOFT) : nullptr;
    dev.output.hrtfSpecifier = name ? name : "";
    if (on == ALC_TRUE && !dev.wantedHrtf.empty() && dev.output.hrtfSpecifier != dev.wantedHrtf)
        dev.output.dataSetError = "The sound library did not take the converted data set " + dev.wantedHrtf +
                                  " (it mixes with " + dev.output.hrtfSpecifier + ")";
}

} // namespace detail

} // namespace sound
