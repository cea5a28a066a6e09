#pragma once
// The library's module object: holds the default strip that every control of the process shares.

#include "olectl/olecontrol.h"
#include "ui/gdi.h"
#include "ui/resource.h"

class CZarnButtonApp : public COleControlModule {
public:
    CZarnButtonApp();
    ~CZarnButtonApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    // The module object of this library while it exists, else nullptr.
    static CZarnButtonApp* Current();

    CBitmap m_bmpDefault;
};

// The library's own resources, under ":/zarnbutton".
const ui::ResourceModule& ZarnButtonResources();
