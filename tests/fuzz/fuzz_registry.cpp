// The registry store's reader over a file of arbitrary bytes: the lookups answer without fault,
// and a registration over whatever the file held lands whole and leaves other classes as they
// were read.

#include "check.h"
#include "scratch.h"
#include "ole/registry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr CLSID kButton = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
constexpr GUID kLib = ole::Guid("{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}");

const std::string& StorePath() {
    static const std::string path = ScratchFolder() + "/registry.ini";
    return path;
}

void WriteStore(const std::string& bytes) {
    const int fd = ::open(StorePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    CLSID other{};
    const std::string id = in.ConsumeBytesAsString(sizeof other);
    std::memcpy(&other, id.data(), id.size());
    const std::string progId = in.ConsumeRandomLengthString(40);
    WriteStore(in.ConsumeRemainingBytesAsString());

    ole::Registry reg(StorePath());
    reg.FindClass(kButton);
    reg.ClassFromProgId(progId);
    reg.FindTypeLib(kLib, "1.0");
    const auto before = reg.FindClass(other);

    const ole::ClassEntry entry{.library = "/usr/lib/quorvel/libzarnbutton.so",
                                .progId = "ZARNBUTTON.ZarnButtonCtrl.1",
                                .typeName = "ZarnButton Control",
                                .threadingModel = "Apartment",
                                .miscStatus = 0x000A0191,
                                .toolboxBitmap = "/usr/lib/quorvel/libzarnbutton.so,1",
                                .typeLib = kLib,
                                .typeLibVersion = "1.0",
                                .control = true};
    FUZZ_CHECK(SUCCEEDED(reg.RegisterClass(kButton, entry)));
    FUZZ_CHECK(reg.FindClass(kButton) == entry);
    FUZZ_CHECK(reg.ClassFromProgId(entry.progId) == kButton);
    if (other != kButton)
        FUZZ_CHECK(reg.FindClass(other) == before);
    return 0;
}
