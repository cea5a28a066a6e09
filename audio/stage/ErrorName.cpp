// Sound-layer result codes by the names the user is shown.

#include "stage/Stage.h"

#include <cstdint>

const char* GetErrorName(HRESULT hr) {
    switch (static_cast<uint32_t>(hr)) {
    case 0x00000000:
        return "No Error";
    case 0x80004001:
        return "DSERR_UNSUPPORTED";
    case 0x80004005:
        return "DSERR_GENERIC";
    case 0x80040110:
        return "DSERR_NOAGGREGATION";
    case 0x8007000E:
        return "DSERR_OUTOFMEMORY";
    case 0x80070057:
        return "DSERR_INVALIDPARAM";
    case 0x8878000A:
        return "DSERR_ALLOCATED";
    case 0x8878001E:
        return "DSERR_CONTROLUNAVAIL";
    case 0x88780032:
        return "DSERR_INVALIDCALL";
    case 0x88780046:
        return "DSERR_PRIOLEVELNEEDED";
    case 0x88780064:
        return "DSERR_BADFORMAT";
    case 0x88780078:
        return "DSERR_NODRIVER";
    case 0x88780082:
        return "DSERR_ALREADYINITIALIZED";
    case 0x88780096:
        return "DSERR_BUFFERLOST";
    case 0x887800A0:
        return "DSERR_OTHERAPPHASPRIO";
    case 0x887800AA:
        return "DSERR_UNINITIALIZED";
    default:
        return "Unknown HRESULT";
    }
}
