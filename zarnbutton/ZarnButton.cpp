#include "ZarnButton.h"

#include "MappedBitmap.h"
#include "zarnbutton/ZarnButtonIds.h"

#include <QtGlobal>

namespace {
CZarnButtonApp* g_app = nullptr;
} // namespace

const ui::ResourceModule& ZarnButtonResources() {
    static const ui::ResourceModule module{":/zarnbutton"};
    return module;
}

CZarnButtonApp::CZarnButtonApp() {
    g_app = this;
}

CZarnButtonApp::~CZarnButtonApp() {
    if (g_app == this)
        g_app = nullptr;
}

CZarnButtonApp* CZarnButtonApp::Current() {
    return g_app;
}

bool CZarnButtonApp::InitInstance() {
    const bool ok = COleControlModule::InitInstance();
    if (ok)
        m_bmpDefault = CreateMappedBitmap(ZarnButtonResources(), IDB_BUTTON_DEFAULT, 0);
    return ok;
}

int CZarnButtonApp::ExitInstance() {
    m_bmpDefault.DeleteObject();
    return COleControlModule::ExitInstance();
}
